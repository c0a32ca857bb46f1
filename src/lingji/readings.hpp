// The server commands of the lucky-number, dream and life k-line readings:
// save, generate the report, get the report, list and delete, each reading a
// Lingji tool (path word, labels, codes) on the record-family road.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/auth_state.hpp"
#include "core/async.hpp"
#include "core/command_records.hpp"
#include "core/commands.hpp"
#include "core/result.hpp"
#include "lingji/lingji_family.hpp"
#include "lingji/record_page.hpp"

namespace kestrane::platform {
struct Services;
}

namespace kestrane::lingji {

// The three reading tools on the record-family road.
const LingjiTool& haoma_tool();
const LingjiTool& dream_tool();
const LingjiTool& kline_tool();

using Locale = std::optional<std::string>;

Async<Result<HaomaRecordData>> save_haoma_record(api::AuthState& auth, platform::Services* services,
                                                 HaomaSaveInput input, Locale locale);
Async<Result<DreamRecordData>> save_dream_record(api::AuthState& auth, platform::Services* services,
                                                 DreamSaveInput input, Locale locale);
Async<Result<KlineRecordData>> save_kline_record(api::AuthState& auth, platform::Services* services,
                                                 KlineSaveInput input, Locale locale);

Async<Result<HaomaRecordData>> get_haoma_report(api::AuthState& auth, platform::Services* services,
                                                std::int64_t record_id, Locale locale);
Async<Result<DreamRecordData>> get_dream_report(api::AuthState& auth, platform::Services* services,
                                                std::int64_t record_id, Locale locale);
Async<Result<KlineReportData>> get_kline_report(api::AuthState& auth, platform::Services* services,
                                                std::int64_t record_id, Locale locale);

Async<Result<LingjiRecordPageData<HaomaRecordData>>> list_haoma_records(api::AuthState& auth,
                                                                        platform::Services* services,
                                                                        HaomaListInput query, Locale locale);
Async<Result<LingjiRecordPageData<DreamRecordData>>> list_dream_records(api::AuthState& auth,
                                                                        platform::Services* services,
                                                                        DreamListInput query, Locale locale);
Async<Result<LingjiRecordPageData<KlineRecordData>>> list_kline_records(api::AuthState& auth,
                                                                        platform::Services* services,
                                                                        KlineListInput query, Locale locale);

void register_reading_commands(BodyRegistry& r);

}  // namespace kestrane::lingji
