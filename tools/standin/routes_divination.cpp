// Divination records of the four record tools (liuyao, meihua, qimen, xiao
// liu ren) on the one record route family (record_family.hpp): kept as they
// were saved, listed with the cursor, deleted in batches with each id's
// outcome, and an AI report per record that is a sample document saying so;
// the stand-in never writes a reading.
#include <string>

#include "record_family.hpp"
#include "routes.hpp"

namespace standin {
namespace {

struct Tool {
  const char* word;  // the path word under /v1/
  const char* zh_name;
  const char* en_name;
};

constexpr Tool kTools[] = {{"liuyao", "六爻", "Liuyao"},
                           {"meihua-yishu", "梅花易数", "Meihua"},
                           {"qimen", "奇门遁甲", "Qimen"},
                           {"xiao-liu-ren", "小六壬", "Xiao liu ren"}};

// The sample report: the shape of the other report families (titled
// sections and a disclaimer), every text saying it is a sample.
json sample_document(const Tool& tool, const std::string& matter, bool zh) {
  const std::string name = zh ? tool.zh_name : tool.en_name;
  json doc = json::object();
  doc["title"] = zh ? name + "解读（样例）" : name + " reading (sample)";
  doc["question"] = {{"type", "text"}, {"title", zh ? "所问之事" : "The question"}, {"description", matter}};
  doc["highlights"] = {zh ? "样例要点一" : "Sample point one", zh ? "样例要点二" : "Sample point two"};
  doc["summary"] = {
      {"type", "markdown"},
      {"title", zh ? "小结" : "Summary"},
      {"description", zh ? "## 样例小结\n\n- 所问：" + matter + "\n- 这是一段样例文本。"
                         : "## Sample summary\n\n- Question: " + matter + "\n- This is sample text."}};
  doc["disclaimer"] = zh ? "本文为测试服务生成的样例文本，不构成任何解读或建议。"
                         : "This is sample text from the test service; it is not a reading or advice.";
  return doc;
}

// The fields a save must carry for the tool, checked for presence and kind
// only (the shell does the real checking).
bool body_fits(const Tool& tool, const json& body) {
  if (!body.is_object() || !body.value("matter", json()).is_string()) return false;
  if (std::string(tool.word) == "qimen")
    return body.value("divineAt", json()).is_string() && body.value("clientRef", json()).is_string() &&
           body.value("lateZiSect", json()).is_number_integer() && body.value("pan", json()).is_object();
  return body.value("qikeTime", json()).is_string() && body.value("method", json()).is_number_integer() &&
         body.value("result", json()).is_string();
}

RecordFamily family_of(const Tool& tool) {
  RecordFamily f;
  f.word = tool.word;
  f.table = saved_body_table("divination_records", "%Y-%m-%d %H:%M:%S");
  f.noun = {"档案", "record"};
  f.fits = [&tool](const json& body) { return body_fits(tool, body); };
  f.report_members = [](const json& document) { return json{{"answerContent", document.dump()}}; };
  f.writer = [&tool](const StoredRecord& record, bool zh) -> ReportJobs::Builder {
    const std::string matter = saved_body(record).value("matter", std::string());
    return [&tool, matter, zh] { return sample_document(tool, matter, zh); };
  };
  f.wrapped = false;
  // Qimen alone also answers a record without its report.
  f.bare_route = std::string(tool.word) == "qimen";
  f.page_key = "items";
  f.default_limit = 20;
  f.deletion = DeletionAnswer::outcomes;
  return f;
}

}  // namespace

void register_divination_routes(Standin& s) {
  for (const auto& tool : kTools) register_record_family(s, family_of(tool));
}

}  // namespace standin
