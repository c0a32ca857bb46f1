// The academy and the news: book categories, books and their chapters,
// course categories, courses and their lessons, lesson video descriptors and
// news articles, in the request's language (Chinese for a Chinese tag or
// none, English otherwise). This server also stands in for the content host:
// it serves the cover pictures and the lesson video, with byte ranges, at the
// paths the academy's address rules admit.
//
// The library is data/academy/library.json; the two books of the classic
// take their hexagram texts from the program's own I Ching documents, so the
// same text is not kept twice. Sources and credits: data/academy/README.md.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "routes.hpp"

#ifndef KESTRANE_STANDIN_DATA_DIR
#define KESTRANE_STANDIN_DATA_DIR "tools/standin/data"
#endif

namespace standin {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kBookPage = 3;
constexpr std::size_t kCoursePage = 2;
constexpr std::size_t kNewsPage = 3;
constexpr std::size_t kDefaultChildPage = 50;
constexpr std::size_t kMaxChildPage = 100;

fs::path data_dir() {
  return fs::path(KESTRANE_STANDIN_DATA_DIR) / "academy";
}

// Read whole, then parsed: the parser reading a stream takes it a character
// at a time, which was a sixth of every stand-in start.
json read_json_file(const fs::path& path) {
  const auto text = read_file_bytes(path);
  if (!text) throw std::runtime_error("missing " + path.string());
  return json::parse(*text);
}

fs::path iching_dir() {
  return fs::path(KESTRANE_STANDIN_DATA_DIR).parent_path().parent_path().parent_path() / "web" / "src" /
         "divination" / "iching" / "data";
}

fs::path picture_of(int hexagram) {
  return fs::path(KESTRANE_STANDIN_DATA_DIR).parent_path().parent_path() / "hexagram-pictures" / "webp" /
         "guaxiang" / (std::to_string(hexagram) + ".webp");
}

bool chinese(const Request& req) {
  return Standin::say(req, "1", "0") == "1";
}

std::string lang_key(const Request& req) {
  return chinese(req) ? "zh" : "en";
}

std::string origin_of(const Request& req) {
  return "https://" + req.get_header_value("Host");
}

std::string joined(const json& lines) {
  if (lines.is_string()) return lines.get<std::string>();
  std::string out;
  for (const auto& line : lines) {
    if (!out.empty()) out += '\n';
    out += line.get<std::string>();
  }
  return out;
}

std::string text_of(const json& localized, const std::string& lang) {
  if (localized.contains(lang)) return joined(localized[lang]);
  return joined(localized["en"]);
}

bool ends_with_stop(const std::string& text) {
  for (const char* stop : {"。", "！", "？", "."}) {
    const std::string s(stop);
    if (text.size() >= s.size() && text.compare(text.size() - s.size(), s.size(), s) == 0) return true;
  }
  return false;
}

std::string sentence(std::string text) {
  if (!ends_with_stop(text)) text += "。";
  return text;
}

// A keyword matches when it appears in one of the texts, ASCII letters
// compared without case.
std::string fold(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool matches(const std::string& keyword, std::initializer_list<std::string> texts) {
  if (keyword.empty()) return true;
  const std::string k = fold(keyword);
  for (const auto& t : texts)
    if (fold(t).find(k) != std::string::npos) return true;
  return false;
}

std::optional<long long> query_number(const Request& req, const char* name) {
  if (!req.has_param(name)) return std::nullopt;
  const std::string v = req.get_param_value(name);
  if (v.empty() || v.size() > 18 || v.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  return std::stoll(v);
}

void not_found(const Request& req, Response& res, const char* zh, const char* en) {
  Standin::envelope(res, nullptr, 404, Standin::say(req, zh, en), 404);
}

void bad_query(const Request& req, Response& res) {
  Standin::envelope(res, nullptr, 400, Standin::say(req, "查询参数无效", "The query is not valid."), 400);
}

// One chapter of a book: its number within the book, its name and its text
// in each language, and the untranslated text shown beside a translation.
struct Chapter {
  long long id = 0;
  long long book_id = 0;
  int number = 0;
  json name;                            // {"zh": …, "en": …}
  json content;                         // {"zh": …, "en": …}
  std::optional<std::string> original;  // given with the English text
};

class Library {
 public:
  static const Library& get() {
    static const Library library;
    return library;
  }

  json data;
  std::vector<Chapter> chapters;
  std::string clip;

  const json* book(long long id) const { return find_in(data["books"], id); }
  const json* course(long long id) const { return find_in(data["courses"], id); }
  const json* article(long long id) const { return find_in(data["news"], id); }
  const json* lesson(long long id, long long* course_id = nullptr) const {
    for (const auto& c : data["courses"]) {
      for (const auto& l : c["lessons"]) {
        if (l["id"].get<long long>() != id) continue;
        if (course_id) *course_id = c["id"].get<long long>();
        return &l;
      }
    }
    return nullptr;
  }
  const Chapter* chapter(long long id) const {
    for (const auto& c : chapters)
      if (c.id == id) return &c;
    return nullptr;
  }

 private:
  Library() {
    data = read_json_file(data_dir() / "library.json");
    clip = read_file_bytes(data_dir() / "lesson-clip.webm").value_or(std::string());
    const json zh = read_json_file(iching_dir() / "zh-Hans.json")["hexagrams"];
    const json en = read_json_file(iching_dir() / "en.json")["hexagrams"];
    const json& extras = data["hexagramExtras"];
    for (const auto& book : data["books"]) {
      const long long book_id = book["id"].get<long long>();
      if (book.contains("hexagrams")) {
        const int first = book["hexagrams"][0].get<int>();
        const int last = book["hexagrams"][1].get<int>();
        for (int n = first; n <= last; ++n) {
          const std::string key = std::to_string(n);
          add_hexagram(book_id, n - first + 1, zh[n - 1], en[n - 1],
                       extras.contains(key) ? &extras[key] : nullptr);
        }
        continue;
      }
      for (const auto& c : book["chapters"]) {
        Chapter chapter;
        chapter.book_id = book_id;
        chapter.number = c["number"].get<int>();
        chapter.id = book_id * 1000 + chapter.number;
        chapter.name = c["name"];
        if (c.contains("original")) {
          // A classic with a translation: Chinese readers get the original.
          chapter.content = {{"zh", joined(c["original"])}, {"en", joined(c["en"])}};
          chapter.original = joined(c["original"]);
        } else {
          chapter.content = {{"zh", joined(c["zh"])}, {"en", joined(c["en"])}};
        }
        chapters.push_back(std::move(chapter));
      }
    }
  }

  void add_hexagram(long long book_id, int number, const json& zh, const json& en, const json* extra) {
    const int n = zh["number"].get<int>();
    const std::string symbol = zh["symbol"].get<std::string>();
    std::string chinese = "# 第" + std::to_string(n) + "卦　" + zh["fullName"].get<std::string>() + " " +
                          symbol + "\n\n**卦辞**　" + zh["abbreviation"].get<std::string>() + "：" +
                          sentence(zh["judgement"].get<std::string>()) + "\n\n";
    if (extra) chinese += "**彖传**　" + (*extra)["tuan"].get<std::string>() + "\n\n";
    chinese += "**大象**　象曰：" + sentence(zh["image"].get<std::string>()) + "\n\n**爻辞**\n";
    for (const auto& line : zh["lines"]) chinese += "\n- " + line["text"].get<std::string>();
    if (extra) chinese += "\n- " + (*extra)["all"].get<std::string>();

    std::string english;
    if (extra) {
      english = joined((*extra)["legge"]);
    } else {
      english = "# " + std::to_string(n) + ". " + en["fullName"].get<std::string>() + " " + symbol +
                "\n\n**The Judgement** — " + en["judgement"].get<std::string>() + "\n\n**The Image** — " +
                en["image"].get<std::string>() + "\n\n**The Lines**\n";
      for (const auto& line : en["lines"]) english += "\n- " + line["text"].get<std::string>();
    }

    Chapter chapter;
    chapter.book_id = book_id;
    chapter.number = number;
    chapter.id = book_id * 1000 + number;
    chapter.name = {{"zh", zh["fullName"].get<std::string>()}, {"en", en["fullName"].get<std::string>()}};
    chapter.content = {{"zh", chinese}, {"en", english}};
    chapter.original = chinese;
    chapters.push_back(std::move(chapter));
  }

  static const json* find_in(const json& list, long long id) {
    for (const auto& item : list)
      if (item["id"].get<long long>() == id) return &item;
    return nullptr;
  }
};

std::string cover_url(const Request& req, const char* folder, const json& item) {
  return origin_of(req) + folder + std::to_string(item["cover"].get<int>()) + ".webp";
}

std::size_t chapter_count(long long book_id) {
  const auto& chapters = Library::get().chapters;
  return static_cast<std::size_t>(std::count_if(chapters.begin(), chapters.end(),
                                                [&](const Chapter& c) { return c.book_id == book_id; }));
}

json book_json(const Request& req, const json& b) {
  const std::string lang = lang_key(req);
  return {{"id", b["id"]},
          {"title", text_of(b["title"], lang)},
          {"description", text_of(b["description"], lang)},
          {"category", b["category"]},
          {"coverImage", cover_url(req, "/data/books/covers/", b)},
          {"isBasicKnowledge", b["isBasicKnowledge"]},
          {"isRecommended", b["isRecommended"]},
          {"totalChapters", chapter_count(b["id"].get<long long>())}};
}

json chapter_json(const Request& req, const Chapter& c) {
  return {{"id", c.id},
          {"bookId", c.book_id},
          {"chapterNumber", c.number},
          {"chapterName", text_of(c.name, lang_key(req))},
          {"fileAvailable", true}};
}

json course_category_json(const Request& req, const json& c) {
  return {{"id", c["id"]}, {"key", c["key"]}, {"name", text_of(c["name"], lang_key(req))}};
}

const json* course_category(long long id) {
  for (const auto& c : Library::get().data["courseCategories"])
    if (c["id"].get<long long>() == id) return &c;
  return nullptr;
}

// Every lesson plays the academy's sample clip; its length in seconds.
constexpr int kClipSeconds = 12;

json course_json(const Request& req, const json& c) {
  const std::string lang = lang_key(req);
  const auto& lessons = c["lessons"];
  int previews = 0;
  for (const auto& l : lessons)
    previews += (l["isFreePreview"].get<bool>() || l["isFree"].get<bool>()) ? 1 : 0;
  json category = nullptr;
  if (const json* cat = course_category(c["categoryId"].get<long long>()))
    category = course_category_json(req, *cat);
  return {{"id", c["id"]},
          {"title", text_of(c["title"], lang)},
          {"subtitle", text_of(c["subtitle"], lang)},
          {"description", text_of(c["description"], lang)},
          {"categoryId", c["categoryId"]},
          {"category", category},
          {"coverImage", cover_url(req, "/app/covers/", c)},
          {"instructor", text_of(c["instructor"], lang)},
          {"totalDuration", static_cast<int>(lessons.size()) * kClipSeconds},
          {"totalLessons", lessons.size()},
          {"freePreviewCount", previews}};
}

json lesson_json(const Request& req, const json& l, long long course_id) {
  const std::string lang = lang_key(req);
  return {{"id", l["id"]},
          {"courseId", course_id},
          {"lessonNumber", l["number"]},
          {"title", text_of(l["title"], lang)},
          {"description", text_of(l["description"], lang)},
          {"thumbnailUrl", cover_url(req, "/app/covers/", l)},
          {"duration", kClipSeconds},
          {"isFreePreview", l["isFreePreview"]},
          {"isFree", l["isFree"]}};
}

json news_category_json(const Request& req, const json& c) {
  return {{"id", c["id"]}, {"slug", c["slug"]}, {"name", text_of(c["name"], lang_key(req))}};
}

json article_json(const Request& req, const json& a) {
  const std::string lang = lang_key(req);
  return {{"id", a["id"]},
          {"title", text_of(a["title"], lang)},
          {"summary", text_of(a["summary"], lang)},
          {"coverImage", cover_url(req, "/app/covers/", a)},
          {"authorName", text_of(a["author"], lang)},
          {"publishedAt", a["publishedAt"]},
          {"language", chinese(req) ? "zh-Hans" : "en"},
          {"isPinned", a["isPinned"].get<bool>() ? 1 : 0}};
}

// One page after the cursor: `ids` in list order, the page holds the items
// that follow `last_id` (all when there is none).
template <class T>
json page_of(const std::vector<T>& items, std::optional<long long> last_id, std::size_t size,
             const std::function<long long(const T&)>& id_of, const std::function<json(const T&)>& to_json,
             const char* cursor_name = "lastId") {
  std::size_t start = 0;
  if (last_id) {
    start = items.size();
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (id_of(items[i]) == *last_id) {
        start = i + 1;
        break;
      }
    }
  }
  json list = json::array();
  json cursor = nullptr;
  std::size_t i = start;
  for (; i < items.size() && list.size() < size; ++i) {
    list.push_back(to_json(items[i]));
    cursor = id_of(items[i]);
  }
  return {{"items", list},
          {"pagination", {{cursor_name, cursor}, {"hasMore", i < items.size()}, {"total", items.size()}}}};
}

json with_list(json page, const char* name) {
  json data = {{name, page["items"]}, {"pagination", page["pagination"]}};
  return data;
}

void serve_picture(const Request& req, Response& res) {
  const std::string digits = req.matches[1];
  const int n = digits.size() <= 2 ? std::stoi(digits) : 0;
  std::string bytes =
      n >= 1 && n <= 64 ? read_file_bytes(picture_of(n)).value_or(std::string()) : std::string();
  if (bytes.empty()) {
    res.status = 404;
    res.set_content("not found", "text/plain");
    return;
  }
  res.set_content(std::move(bytes), "image/webp");
}

void register_book_routes(Standin& s) {
  s.get("/v1/academy/categories", [](const Request& req, Response& res) {
    json list = json::array();
    for (const auto& c : Library::get().data["bookCategories"]) {
      list.push_back({{"key", c["key"]},
                      {"name", text_of(c["name"], lang_key(req))},
                      {"description", text_of(c["description"], lang_key(req))}});
    }
    Standin::envelope(res, list);
  });

  s.get("/v1/academy/books", [](const Request& req, Response& res) {
    const std::string category = req.get_param_value("category");
    const std::string keyword = req.get_param_value("keyword");
    const bool recommended = req.get_param_value("isRecommended") == "true";
    const auto last_id = query_number(req, "lastId");
    if (req.has_param("lastId") && !last_id) return bad_query(req, res);
    std::vector<const json*> books;
    for (const auto& b : Library::get().data["books"]) {
      if (!category.empty() && b["category"] != category) continue;
      if (recommended && !b["isRecommended"].get<bool>()) continue;
      if (!matches(keyword, {text_of(b["title"], "zh"), text_of(b["title"], "en"),
                             text_of(b["description"], "zh"), text_of(b["description"], "en")}))
        continue;
      books.push_back(&b);
    }
    json page = page_of<const json*>(
        books, last_id, kBookPage, [](const json* b) { return (*b)["id"].get<long long>(); },
        [&](const json* b) { return book_json(req, *b); });
    Standin::envelope(res, with_list(page, "books"));
  });

  s.get(R"(/v1/academy/books/(\d{1,9}))", [](const Request& req, Response& res) {
    const json* b = Library::get().book(std::stoll(req.matches[1]));
    if (!b) return not_found(req, res, "书籍不存在", "No such book.");
    Standin::envelope(res, book_json(req, *b));
  });

  s.get(R"(/v1/academy/books/(\d{1,9})/chapters)", [](const Request& req, Response& res) {
    const long long book_id = std::stoll(req.matches[1]);
    if (!Library::get().book(book_id)) return not_found(req, res, "书籍不存在", "No such book.");
    const auto limit = query_number(req, "limit");
    const auto after = query_number(req, "lastChapterNumber");
    if ((req.has_param("limit") && (!limit || *limit < 1)) || (req.has_param("lastChapterNumber") && !after))
      return bad_query(req, res);
    const std::size_t size =
        limit ? std::min<std::size_t>(static_cast<std::size_t>(*limit), kMaxChildPage) : kDefaultChildPage;
    std::vector<const Chapter*> chapters;
    for (const auto& c : Library::get().chapters)
      if (c.book_id == book_id && (!after || c.number > *after)) chapters.push_back(&c);
    json list = json::array();
    json cursor = nullptr;
    for (std::size_t i = 0; i < chapters.size() && list.size() < size; ++i) {
      list.push_back(chapter_json(req, *chapters[i]));
      cursor = chapters[i]->number;
    }
    const bool more = chapters.size() > list.size();
    Standin::envelope(
        res, {{"chapters", list},
              {"pagination",
               {{"lastChapterNumber", cursor}, {"hasMore", more}, {"total", chapter_count(book_id)}}}});
  });

  s.get(R"(/v1/academy/chapters/(\d{1,9})/content)", [](const Request& req, Response& res) {
    const Chapter* c = Library::get().chapter(std::stoll(req.matches[1]));
    if (!c) return not_found(req, res, "章节不存在", "No such chapter.");
    const bool zh = chinese(req);
    json original = nullptr;
    if (!zh && c->original) original = *c->original;
    Standin::envelope(res, {{"chapter", chapter_json(req, *c)},
                            {"content", text_of(c->content, lang_key(req))},
                            {"originalContent", original}});
  });

  s.get(R"(/data/books/covers/(\d+)\.webp)", serve_picture);
}

void register_course_routes(Standin& s) {
  s.get("/v1/academy/courses/categories", [](const Request& req, Response& res) {
    json list = json::array();
    for (const auto& c : Library::get().data["courseCategories"])
      list.push_back(course_category_json(req, c));
    Standin::envelope(res, {{"categories", list}});
  });

  s.get("/v1/academy/courses", [](const Request& req, Response& res) {
    const auto category = query_number(req, "categoryId");
    const auto last_id = query_number(req, "lastId");
    if ((req.has_param("categoryId") && !category) || (req.has_param("lastId") && !last_id))
      return bad_query(req, res);
    const std::string keyword = req.get_param_value("keyword");
    std::vector<const json*> courses;
    for (const auto& c : Library::get().data["courses"]) {
      if (category && c["categoryId"].get<long long>() != *category) continue;
      if (!matches(keyword, {text_of(c["title"], "zh"), text_of(c["title"], "en"),
                             text_of(c["subtitle"], "zh"), text_of(c["subtitle"], "en"),
                             text_of(c["description"], "zh"), text_of(c["description"], "en")}))
        continue;
      courses.push_back(&c);
    }
    json page = page_of<const json*>(
        courses, last_id, kCoursePage, [](const json* c) { return (*c)["id"].get<long long>(); },
        [&](const json* c) { return course_json(req, *c); });
    Standin::envelope(res, with_list(page, "courses"));
  });

  s.get(R"(/v1/academy/courses/(\d{1,9}))", [](const Request& req, Response& res) {
    const json* c = Library::get().course(std::stoll(req.matches[1]));
    if (!c) return not_found(req, res, "课程不存在", "No such course.");
    Standin::envelope(res, course_json(req, *c));
  });

  s.get(R"(/v1/academy/courses/(\d{1,9})/lessons)", [](const Request& req, Response& res) {
    const long long course_id = std::stoll(req.matches[1]);
    const json* c = Library::get().course(course_id);
    if (!c) return not_found(req, res, "课程不存在", "No such course.");
    const auto limit = query_number(req, "limit");
    const auto last_id = query_number(req, "lastId");
    if ((req.has_param("limit") && (!limit || *limit < 1)) || (req.has_param("lastId") && !last_id))
      return bad_query(req, res);
    const std::size_t size =
        limit ? std::min<std::size_t>(static_cast<std::size_t>(*limit), kMaxChildPage) : kDefaultChildPage;
    std::vector<const json*> lessons;
    for (const auto& l : (*c)["lessons"]) lessons.push_back(&l);
    json page = page_of<const json*>(
        lessons, last_id, size, [](const json* l) { return (*l)["id"].get<long long>(); },
        [&](const json* l) { return lesson_json(req, *l, course_id); });
    Standin::envelope(res, with_list(page, "lessons"));
  });

  // The descriptor of a lesson's video: the full form for a signed-in user,
  // the preview form for anyone, of the lessons offered openly.
  auto descriptor = [](const Request& req, Response& res, long long lesson_id) {
    long long course_id = 0;
    if (!Library::get().lesson(lesson_id, &course_id)) {
      not_found(req, res, "课时不存在", "No such lesson.");
      return;
    }
    Standin::envelope(res, {{"videoUrl", origin_of(req) + "/app/video/courses/" + std::to_string(course_id) +
                                             "/" + std::to_string(lesson_id) + ".webm"},
                            {"duration", kClipSeconds}});
  };
  s.get(R"(/v1/academy/lessons/(\d{1,9})/video)", [&s, descriptor](const Request& req, Response& res) {
    if (!s.require_user(req, res)) return;
    descriptor(req, res, std::stoll(req.matches[1]));
  });
  s.get(R"(/v1/academy/lessons/(\d{1,9})/preview-video)", [descriptor](const Request& req, Response& res) {
    const long long lesson_id = std::stoll(req.matches[1]);
    if (const json* l = Library::get().lesson(lesson_id);
        l && !(*l)["isFreePreview"].get<bool>() && !(*l)["isFree"].get<bool>()) {
      Standin::envelope(res, nullptr, 403,
                        Standin::say(req, "此课时不提供试看，请登录后观看",
                                     "This lesson has no preview; sign in to watch it."),
                        403);
      return;
    }
    descriptor(req, res, lesson_id);
  });

  // The video host: the sample clip at every lesson's address. The HTTP
  // library answers a single byte range with 206 and an unsatisfiable one
  // with 416, as a video host does.
  s.get(R"(/app/video/courses/(\d{1,9})/(\d{1,9})\.webm)", [](const Request& req, Response& res) {
    long long course_id = 0;
    const auto& library = Library::get();
    if (!library.lesson(std::stoll(req.matches[2]), &course_id) || course_id != std::stoll(req.matches[1]) ||
        library.clip.empty()) {
      res.status = 404;
      res.set_content("not found", "text/plain");
      return;
    }
    res.set_header("Accept-Ranges", "bytes");
    const auto size = static_cast<long long>(library.clip.size());
    // One range is answered here, as a video host does; the HTTP library
    // would name an end past the file in Content-Range, so its own range
    // handling is switched off for this answer. Several ranges get the whole
    // file.
    if (req.ranges.size() == 1) {
      long long first = req.ranges[0].first;
      long long last = req.ranges[0].second;
      if (first < 0) {  // the last `last` bytes
        first = std::max(0LL, size - last);
        last = size - 1;
      } else if (last < 0 || last >= size) {
        last = size - 1;
      }
      const_cast<Request&>(req).ranges.clear();
      if (first >= size || last < first) {
        res.status = 416;
        res.set_header("Content-Range", "bytes */" + std::to_string(size));
        return;
      }
      res.status = 206;
      res.set_header("Content-Range", "bytes " + std::to_string(first) + "-" + std::to_string(last) + "/" +
                                          std::to_string(size));
      res.set_content(
          library.clip.substr(static_cast<std::size_t>(first), static_cast<std::size_t>(last - first + 1)),
          "video/webm");
      return;
    }
    const_cast<Request&>(req).ranges.clear();
    res.set_content(library.clip, "video/webm");
  });

  s.get(R"(/app/covers/(\d+)\.webp)", serve_picture);
}

void register_news_routes(Standin& s) {
  s.get("/v1/news/categories", [](const Request& req, Response& res) {
    json list = json::array();
    for (const auto& c : Library::get().data["newsCategories"]) list.push_back(news_category_json(req, c));
    Standin::envelope(res, list);
  });

  s.get("/v1/news/articles", [](const Request& req, Response& res) {
    const auto last_id = query_number(req, "lastId");
    if (req.has_param("lastId") && !last_id) return bad_query(req, res);
    const std::string slug = req.get_param_value("categorySlug");
    const std::string keyword = req.get_param_value("keyword");
    std::optional<long long> category;
    if (!slug.empty()) {
      category = -1;
      for (const auto& c : Library::get().data["newsCategories"])
        if (c["slug"] == slug) category = c["id"].get<long long>();
    }
    // Newest first.
    std::vector<const json*> articles;
    for (const auto& a : Library::get().data["news"]) {
      if (category) {
        const auto& in = a["categories"];
        if (std::find(in.begin(), in.end(), json(*category)) == in.end()) continue;
      }
      if (!matches(keyword, {text_of(a["title"], "zh"), text_of(a["title"], "en"),
                             text_of(a["summary"], "zh"), text_of(a["summary"], "en")}))
        continue;
      articles.push_back(&a);
    }
    std::sort(articles.begin(), articles.end(),
              [](const json* x, const json* y) { return (*x)["publishedAt"] > (*y)["publishedAt"]; });
    json page = page_of<const json*>(
        articles, last_id, kNewsPage, [](const json* a) { return (*a)["id"].get<long long>(); },
        [&](const json* a) { return article_json(req, *a); });
    Standin::envelope(res, with_list(page, "articles"));
  });

  s.get(R"(/v1/news/articles/(\d{1,9}))", [](const Request& req, Response& res) {
    const json* a = Library::get().article(std::stoll(req.matches[1]));
    if (!a) return not_found(req, res, "资讯不存在", "No such article.");
    json article = article_json(req, *a);
    article["content"] = text_of((*a)["content"], lang_key(req));
    json categories = json::array();
    for (const auto& id : (*a)["categories"]) {
      for (const auto& c : Library::get().data["newsCategories"])
        if (c["id"] == id) categories.push_back(news_category_json(req, c));
    }
    Standin::envelope(res, {{"article", article}, {"categories", categories}});
  });
}

}  // namespace

void register_academy_routes(Standin& s) {
  Library::get();  // read at start, so a broken data file stops the server at once
  register_book_routes(s);
  register_course_routes(s);
  register_news_routes(s);
}

}  // namespace standin
