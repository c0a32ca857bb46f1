#include "academy/news.hpp"

#include <utility>
#include <vector>

#include "academy/academy_common.hpp"
#include "api/json_readers.hpp"
#include "core/text.hpp"

namespace kestrane::academy {
namespace {

constexpr const char* kNewsInvalidResponse = "NEWS_INVALID_RESPONSE";
constexpr std::size_t kCategoryCap = 60;
constexpr std::size_t kArticleCategoryCap = 30;
constexpr std::size_t kSlugCap = 64;

bool is_slug_byte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
}

// An object with at least one member.
const json* filled_object(const Result<json>& data) {
  return data->is_object() && !data->empty() ? &*data : nullptr;
}

std::vector<NewsCategoryData> categories_of(const json& list, std::size_t cap) {
  std::vector<NewsCategoryData> out;
  for (const auto& item : list) {
    if (out.size() == cap) break;
    if (auto category = read_news_category(item)) out.push_back(std::move(*category));
  }
  return out;
}

}  // namespace

std::optional<NewsCategoryData> read_news_category(const json& v) {
  auto id = read_int(v, "id", 1, kMaxAcademyId);
  auto slug = read_text(v, "slug", kSlugCap);
  auto name = read_text(v, "name", 100);
  if (!id || !slug || !name) return std::nullopt;
  for (const char c : *slug)
    if (!is_slug_byte(c)) return std::nullopt;
  return NewsCategoryData{*id, std::move(*slug), std::move(*name)};
}

std::optional<NewsArticleData> read_news_article(const json& v, const ContentHost& content) {
  auto id = read_int(v, "id", 1, kMaxAcademyId);
  auto title = read_text(v, "title", 250);
  if (!id || !title) return std::nullopt;
  // Pinned: JSON true, or the integer 1 (a number or a text that trims to 1).
  bool pinned = read_true(v, "isPinned");
  if (const json* p = api::json_first_key(v, {"isPinned"}); p && !p->is_boolean())
    pinned = api::json_first_i64(v, {"isPinned"}) == 1;
  NewsArticleData article;
  article.id = *id;
  article.title = std::move(*title);
  article.summary = read_text(v, "summary", 2000);
  article.cover_image = read_academy_image_url(v, "coverImage", content);
  article.author_name = read_text(v, "authorName", 100);
  article.published_at = read_text(v, "publishedAt", 64);
  article.language = read_text(v, "language", 16);
  article.is_pinned = pinned;
  return article;
}

Async<Result<std::vector<NewsCategoryData>>> list_news_categories(api::AuthState& auth,
                                                                  platform::Services* services,
                                                                  std::optional<std::string> locale) {
  auto data = co_await fetch_data(
      auth, services,
      public_command("news/categories", "资讯分类", kListBodyLimit, kNewsNetworkError, locale),
      "NEWS_CATEGORIES_FAILED", kNewsInvalidResponse);
  if (!data) co_return err(data.error());
  const json* list = data->is_array() ? &*data : nullptr;
  if (!list && data->is_object()) list = api::json_first_key(*data, {"categories"});
  if (!list || !list->is_array()) co_return err(kNewsInvalidResponse);
  co_return categories_of(*list, kCategoryCap);
}

Async<Result<NewsArticleListData>> list_news_articles(api::AuthState& auth, platform::Services* services,
                                                      ContentHost content, NewsArticlesInput input,
                                                      std::optional<std::string> locale) {
  if (input.last_id && !is_academy_id(*input.last_id)) co_return err("INVALID_NEWS_CURSOR");
  const std::string wanted_slug = input.category_slug.value_or("");
  if (!wanted_slug.empty()) {
    bool valid = wanted_slug.size() <= kSlugCap;
    for (const char c : wanted_slug) valid = valid && is_slug_byte(c);
    if (!valid) co_return err("INVALID_NEWS_CATEGORY");
  }
  auto search = validate_search(input.keyword, "INVALID_NEWS_SEARCH");
  if (!search) co_return err(search.error());

  std::vector<std::pair<std::string, std::string>> query;
  if (!wanted_slug.empty()) query.emplace_back("categorySlug", wanted_slug);
  if (!search->empty()) query.emplace_back("keyword", *search);
  if (input.last_id) query.emplace_back("lastId", std::to_string(*input.last_id));
  auto data = co_await fetch_data(auth, services,
                                  public_command("news/articles" + form_query(query), "资讯列表",
                                                 kListBodyLimit, kNewsNetworkError, locale),
                                  "NEWS_ARTICLES_FAILED", kNewsInvalidResponse);
  if (!data) co_return err(data.error());
  const json* object = filled_object(data);
  const json* articles = object ? api::json_first_key(*object, {"articles"}) : nullptr;
  if (!articles || !articles->is_array()) co_return err(kNewsInvalidResponse);
  std::vector<NewsArticleData> items;
  for (const auto& item : *articles) {
    if (items.size() == kListCap) break;
    if (auto article = read_news_article(item, content)) items.push_back(std::move(*article));
  }
  const Paging paging = read_paging(*object, "lastId", kMaxAcademyId);
  NewsArticleListData page;
  page.items = std::move(items);
  page.has_more = paging.has_more;
  page.last_id = paging.cursor;
  page.total = paging.total;
  co_return page;
}

Async<Result<NewsArticleDetailData>> get_news_article(api::AuthState& auth, platform::Services* services,
                                                      ContentHost content, std::int64_t article_id,
                                                      std::optional<std::string> locale) {
  if (!is_academy_id(article_id)) co_return err("INVALID_ACADEMY_ID");
  auto data = co_await fetch_data(auth, services,
                                  public_command("news/articles/" + std::to_string(article_id), "资讯正文",
                                                 kTextBodyLimit, kNewsNetworkError, locale),
                                  "NEWS_ARTICLE_FAILED", kNewsInvalidResponse);
  if (!data) co_return err(data.error());
  const json* object = filled_object(data);
  const json* member = object ? api::json_first_key(*object, {"article"}) : nullptr;
  auto article = member ? read_news_article(*member, content) : std::nullopt;
  if (!article || article->id != article_id) co_return err(kNewsInvalidResponse);
  auto text = read_text(*member, "content", 200'000);
  if (!text) co_return err("NEWS_CONTENT_UNAVAILABLE");
  const json* categories = api::json_first_key(*object, {"categories"});
  NewsArticleDetailData detail;
  detail.article = std::move(*article);
  detail.content = std::move(*text);
  if (categories && categories->is_array())
    detail.categories = categories_of(*categories, kArticleCategoryCap);
  co_return detail;
}

}  // namespace kestrane::academy
