#include "academy/library.hpp"

#include <utility>
#include <vector>

#include "academy/academy_common.hpp"
#include "api/json_readers.hpp"

namespace kestrane::academy {
namespace {

constexpr std::int64_t kMaxChapterNumber = 20'000;
constexpr std::size_t kKeyCap = 48;
constexpr const char* kLibraryInvalidResponse = "ACADEMY_INVALID_RESPONSE";

bool is_category_key(std::string_view key) {
  for (const char c : key)
    if (!((c >= 'a' && c <= 'z') || c == '_')) return false;
  return true;
}

// The array of `data` (itself, or its member `name` when `name` is set).
const json* list_in(const json& data, std::string_view name) {
  if (name.empty()) return data.is_array() ? &data : nullptr;
  const json* list = data.is_object() ? api::json_first_key(data, {name}) : nullptr;
  return list && list->is_array() ? list : nullptr;
}

template <class Record, class Read>
std::vector<Record> collect(const json& list, std::size_t cap, Read read) {
  std::vector<Record> items;
  for (const auto& item : list) {
    if (items.size() == cap) break;
    if (auto record = read(item)) items.push_back(std::move(*record));
  }
  return items;
}

template <class Page, class Item>
Page page_of(std::vector<Item> items, const Paging& paging) {
  Page page;
  page.items = std::move(items);
  page.has_more = paging.has_more;
  page.last_id = paging.cursor;
  page.total = paging.total;
  return page;
}

std::string id_path(std::string_view prefix, std::int64_t id, std::string_view suffix = {}) {
  return std::string(prefix) + std::to_string(id) + std::string(suffix);
}

}  // namespace

std::optional<AcademyBookCategoryData> read_book_category(const json& v) {
  auto key = read_text(v, "key", kKeyCap);
  if (!key || !is_category_key(*key)) return std::nullopt;
  auto name = read_text(v, "name", 100);
  if (!name) return std::nullopt;
  return AcademyBookCategoryData{std::move(*key), std::move(*name), read_text(v, "description", 500)};
}

std::optional<AcademyBookData> read_book(const json& v, const ContentHost& content) {
  auto id = read_int(v, "id", 1, kMaxAcademyId);
  auto title = read_text(v, "title", 250);
  if (!id || !title) return std::nullopt;
  AcademyBookData book;
  book.id = *id;
  book.title = std::move(*title);
  book.description = read_text(v, "description", 5000);
  book.category = read_text(v, "category", kKeyCap);
  book.cover_image = read_academy_image_url(v, "coverImage", content);
  book.is_basic_knowledge = read_true(v, "isBasicKnowledge");
  book.is_recommended = read_true(v, "isRecommended");
  book.total_chapters = read_int(v, "totalChapters", 0, kMaxChapterNumber);
  return book;
}

std::optional<AcademyChapterData> read_chapter(const json& v) {
  auto id = read_int(v, "id", 1, kMaxAcademyId);
  auto book = read_int(v, "bookId", 1, kMaxAcademyId);
  auto number = read_int(v, "chapterNumber", 1, kMaxChapterNumber);
  auto name = read_text(v, "chapterName", 250);
  if (!id || !book || !number || !name) return std::nullopt;
  return AcademyChapterData{*id, *book, *number, std::move(*name), read_true(v, "fileAvailable")};
}

std::optional<AcademyCourseCategoryData> read_course_category(const json& v) {
  auto id = read_int(v, "id", 1, kMaxAcademyId);
  auto key = read_text(v, "key", kKeyCap);
  auto name = read_text(v, "name", 100);
  if (!id || !key || !is_category_key(*key) || !name) return std::nullopt;
  return AcademyCourseCategoryData{*id, std::move(*key), std::move(*name)};
}

std::optional<AcademyCourseData> read_course(const json& v, const ContentHost& content) {
  auto id = read_int(v, "id", 1, kMaxAcademyId);
  auto title = read_text(v, "title", 250);
  if (!id || !title) return std::nullopt;
  std::optional<std::string> category_name;
  if (const json* category = api::json_first_key(v, {"category"}); category && category->is_object())
    category_name = read_text(*category, "name", 100);
  AcademyCourseData course;
  course.id = *id;
  course.title = std::move(*title);
  course.subtitle = read_text(v, "subtitle", 500);
  course.description = read_text(v, "description", 5000);
  course.category_id = read_int(v, "categoryId", 1, kMaxAcademyId);
  course.category_name = std::move(category_name);
  course.cover_image = read_academy_image_url(v, "coverImage", content);
  course.instructor = read_text(v, "instructor", 100);
  course.total_duration = read_int(v, "totalDuration", 0, 500'000);
  course.total_lessons = read_int(v, "totalLessons", 0, 20'000);
  course.free_preview_count = read_int(v, "freePreviewCount", 0, 1'000);
  return course;
}

std::optional<AcademyLessonData> read_lesson(const json& v, const ContentHost& content) {
  auto id = read_int(v, "id", 1, kMaxAcademyId);
  auto course = read_int(v, "courseId", 1, kMaxAcademyId);
  auto number = read_int(v, "lessonNumber", 1, 20'000);
  auto title = read_text(v, "title", 250);
  if (!id || !course || !number || !title) return std::nullopt;
  AcademyLessonData lesson;
  lesson.id = *id;
  lesson.course_id = *course;
  lesson.lesson_number = *number;
  lesson.title = std::move(*title);
  lesson.description = read_text(v, "description", 5000);
  lesson.thumbnail_url = read_academy_image_url(v, "thumbnailUrl", content);
  lesson.duration = read_int(v, "duration", 0, 100'000);
  lesson.is_free_preview = read_true(v, "isFreePreview");
  lesson.is_free = read_true(v, "isFree");
  return lesson;
}

Async<Result<std::vector<AcademyBookCategoryData>>> list_academy_categories(
    api::AuthState& auth, platform::Services* services, std::optional<std::string> locale) {
  auto data = co_await fetch_data(
      auth, services,
      public_command("academy/categories", "学院分类", kListBodyLimit, kAcademyNetworkError, locale),
      "ACADEMY_CATEGORIES_FAILED", kLibraryInvalidResponse);
  if (!data) co_return err(data.error());
  const json* list = list_in(*data, {});
  if (!list) co_return err(kLibraryInvalidResponse);
  co_return collect<AcademyBookCategoryData>(*list, kListCap,
                                             [](const json& item) { return read_book_category(item); });
}

Async<Result<AcademyBookListData>> list_academy_books(api::AuthState& auth, platform::Services* services,
                                                      ContentHost content, AcademyBooksInput input,
                                                      std::optional<std::string> locale) {
  if (input.last_id && !is_academy_id(*input.last_id)) co_return err("INVALID_ACADEMY_CURSOR");
  const std::string wanted_category = input.category.value_or("");
  if (!wanted_category.empty() && (wanted_category.size() > kKeyCap || !is_category_key(wanted_category)))
    co_return err("INVALID_ACADEMY_CATEGORY");
  auto search = validate_search(input.keyword, "INVALID_ACADEMY_SEARCH");
  if (!search) co_return err(search.error());

  std::vector<std::pair<std::string, std::string>> query;
  if (!wanted_category.empty()) query.emplace_back("category", wanted_category);
  if (!search->empty()) query.emplace_back("keyword", *search);
  if (input.recommended_only.value_or(false)) query.emplace_back("isRecommended", "true");
  if (input.last_id) query.emplace_back("lastId", std::to_string(*input.last_id));

  auto data = co_await fetch_data(auth, services,
                                  public_command("academy/books" + form_query(query), "学院书库",
                                                 kListBodyLimit, kAcademyNetworkError, locale),
                                  "ACADEMY_BOOKS_FAILED", kLibraryInvalidResponse);
  if (!data) co_return err(data.error());
  const json* books = list_in(*data, "books");
  if (!books) co_return err(kLibraryInvalidResponse);
  auto items =
      collect<AcademyBookData>(*books, kListCap, [&](const json& item) { return read_book(item, content); });
  co_return page_of<AcademyBookListData>(std::move(items), read_paging(*data, "lastId", kMaxAcademyId));
}

Async<Result<AcademyBookData>> get_academy_book(api::AuthState& auth, platform::Services* services,
                                                ContentHost content, std::int64_t book_id,
                                                std::optional<std::string> locale) {
  if (!is_academy_id(book_id)) co_return err("INVALID_ACADEMY_ID");
  auto data = co_await fetch_data(auth, services,
                                  public_command(id_path("academy/books/", book_id), "学院书籍",
                                                 kListBodyLimit, kAcademyNetworkError, locale),
                                  "ACADEMY_BOOK_FAILED", kLibraryInvalidResponse);
  if (!data) co_return err(data.error());
  auto book = read_book(*data, content);
  if (!book || book->id != book_id) co_return err(kLibraryInvalidResponse);
  co_return std::move(*book);
}

Async<Result<AcademyChapterListData>> list_academy_chapters(api::AuthState& auth,
                                                            platform::Services* services,
                                                            std::int64_t book_id,
                                                            std::optional<std::int64_t> last_chapter_number,
                                                            std::optional<std::string> locale) {
  if (!is_academy_id(book_id)) co_return err("INVALID_ACADEMY_ID");
  if (last_chapter_number && (*last_chapter_number < 1 || *last_chapter_number > kMaxChapterNumber))
    co_return err("INVALID_ACADEMY_CURSOR");
  std::vector<std::pair<std::string, std::string>> query = {{"limit", "50"}};
  if (last_chapter_number) query.emplace_back("lastChapterNumber", std::to_string(*last_chapter_number));
  auto data =
      co_await fetch_data(auth, services,
                          public_command(id_path("academy/books/", book_id, "/chapters") + form_query(query),
                                         "学院目录", kListBodyLimit, kAcademyNetworkError, locale),
                          "ACADEMY_CHAPTERS_FAILED", kLibraryInvalidResponse);
  if (!data) co_return err(data.error());
  const json* chapters = list_in(*data, "chapters");
  if (!chapters) co_return err(kLibraryInvalidResponse);
  auto items = collect<AcademyChapterData>(*chapters, kListCap, [&](const json& item) {
    auto chapter = read_chapter(item);
    if (chapter && chapter->book_id != book_id) chapter.reset();
    return chapter;
  });
  Paging paging = read_paging(*data, "lastChapterNumber", kMaxChapterNumber);
  if (!paging.cursor && !items.empty()) paging.cursor = items.back().chapter_number;
  AcademyChapterListData page;
  page.items = std::move(items);
  page.has_more = paging.has_more;
  page.last_chapter_number = paging.cursor;
  page.total = paging.total;
  co_return page;
}

Async<Result<AcademyChapterContentData>> get_academy_chapter_content(api::AuthState& auth,
                                                                     platform::Services* services,
                                                                     std::int64_t book_id,
                                                                     std::int64_t chapter_id,
                                                                     std::optional<std::string> locale) {
  if (!is_academy_id(book_id) || !is_academy_id(chapter_id)) co_return err("INVALID_ACADEMY_ID");
  auto data = co_await fetch_data(auth, services,
                                  public_command(id_path("academy/chapters/", chapter_id, "/content"),
                                                 "学院章节", kTextBodyLimit, kAcademyNetworkError, locale),
                                  "ACADEMY_CONTENT_FAILED", kLibraryInvalidResponse);
  if (!data) co_return err(data.error());
  const json* member = data->is_object() ? api::json_first_key(*data, {"chapter"}) : nullptr;
  auto chapter = member ? read_chapter(*member) : std::nullopt;
  if (!chapter || chapter->id != chapter_id || chapter->book_id != book_id)
    co_return err(kLibraryInvalidResponse);
  auto content = read_text(*data, "content", 200'000);
  if (!content) co_return err("ACADEMY_CONTENT_UNAVAILABLE");
  co_return AcademyChapterContentData{std::move(*chapter), std::move(*content),
                                      read_text(*data, "originalContent", 100'000)};
}

Async<Result<std::vector<AcademyCourseCategoryData>>> list_academy_course_categories(
    api::AuthState& auth, platform::Services* services, std::optional<std::string> locale) {
  auto data = co_await fetch_data(auth, services,
                                  public_command("academy/courses/categories", "学院课程分类", kListBodyLimit,
                                                 kAcademyNetworkError, locale),
                                  "ACADEMY_COURSE_CATEGORIES_FAILED", kLibraryInvalidResponse);
  if (!data) co_return err(data.error());
  const json* list = data->is_array() ? &*data : list_in(*data, "categories");
  if (!list) co_return err(kLibraryInvalidResponse);
  co_return collect<AcademyCourseCategoryData>(*list, kListCap,
                                               [](const json& item) { return read_course_category(item); });
}

Async<Result<AcademyCourseListData>> list_academy_courses(api::AuthState& auth, platform::Services* services,
                                                          ContentHost content, AcademyCoursesInput input,
                                                          std::optional<std::string> locale) {
  if ((input.category_id && !is_academy_id(*input.category_id)) ||
      (input.last_id && !is_academy_id(*input.last_id)))
    co_return err("INVALID_ACADEMY_CURSOR");
  auto search = validate_search(input.keyword, "INVALID_ACADEMY_SEARCH");
  if (!search) co_return err(search.error());

  std::vector<std::pair<std::string, std::string>> query;
  if (input.category_id) query.emplace_back("categoryId", std::to_string(*input.category_id));
  if (!search->empty()) query.emplace_back("keyword", *search);
  if (input.last_id) query.emplace_back("lastId", std::to_string(*input.last_id));
  auto data = co_await fetch_data(auth, services,
                                  public_command("academy/courses" + form_query(query), "学院课程",
                                                 kListBodyLimit, kAcademyNetworkError, locale),
                                  "ACADEMY_COURSES_FAILED", kLibraryInvalidResponse);
  if (!data) co_return err(data.error());
  const json* courses = list_in(*data, "courses");
  if (!courses) co_return err(kLibraryInvalidResponse);
  auto items = collect<AcademyCourseData>(*courses, kListCap,
                                          [&](const json& item) { return read_course(item, content); });
  co_return page_of<AcademyCourseListData>(std::move(items), read_paging(*data, "lastId", kMaxAcademyId));
}

Async<Result<AcademyCourseData>> get_academy_course(api::AuthState& auth, platform::Services* services,
                                                    ContentHost content, std::int64_t course_id,
                                                    std::optional<std::string> locale) {
  if (!is_academy_id(course_id)) co_return err("INVALID_ACADEMY_ID");
  auto data = co_await fetch_data(auth, services,
                                  public_command(id_path("academy/courses/", course_id), "学院课程详情",
                                                 kListBodyLimit, kAcademyNetworkError, locale),
                                  "ACADEMY_COURSE_FAILED", kLibraryInvalidResponse);
  if (!data) co_return err(data.error());
  auto course = read_course(*data, content);
  if (!course || course->id != course_id) co_return err(kLibraryInvalidResponse);
  co_return std::move(*course);
}

Async<Result<AcademyLessonListData>> list_academy_lessons(api::AuthState& auth, platform::Services* services,
                                                          ContentHost content, std::int64_t course_id,
                                                          std::optional<std::int64_t> last_id,
                                                          std::optional<std::string> locale) {
  if (!is_academy_id(course_id)) co_return err("INVALID_ACADEMY_ID");
  if (last_id && !is_academy_id(*last_id)) co_return err("INVALID_ACADEMY_CURSOR");
  std::vector<std::pair<std::string, std::string>> query = {{"limit", "50"}};
  if (last_id) query.emplace_back("lastId", std::to_string(*last_id));
  auto data = co_await fetch_data(
      auth, services,
      public_command(id_path("academy/courses/", course_id, "/lessons") + form_query(query), "学院课时目录",
                     kListBodyLimit, kAcademyNetworkError, locale),
      "ACADEMY_LESSONS_FAILED", kLibraryInvalidResponse);
  if (!data) co_return err(data.error());
  const json* lessons = list_in(*data, "lessons");
  if (!lessons) co_return err(kLibraryInvalidResponse);
  auto items = collect<AcademyLessonData>(*lessons, kListCap, [&](const json& item) {
    auto lesson = read_lesson(item, content);
    if (lesson && lesson->course_id != course_id) lesson.reset();
    return lesson;
  });
  co_return page_of<AcademyLessonListData>(std::move(items), read_paging(*data, "lastId", kMaxAcademyId));
}

}  // namespace kestrane::academy
