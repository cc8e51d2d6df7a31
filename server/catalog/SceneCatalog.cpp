/*
 * Reads the shelf and guide files into memory, rejects content whose cross-references do not hold,
 * and builds shelf and scene documents for one viewer from what it kept. load first fills order_
 * from the sections that list scenes, then reads one entry per id, so later lookups through
 * entries_.at and foodIndex rely on its checks. A shelf request goes through entriesOf, which
 * picks and orders entries, and versionOf, which hashes the same filledDocument that document
 * returns with URLs in place of picture names. After loading, only the versions_ cache changes,
 * under versionsMutex_.
 */
#include "server/catalog/SceneCatalog.h"

#include <algorithm>
#include <cstring>

#include "calendar/JulianDay.h"
#include "common/SafeFileName.h"
#include "common/TextConventions.h"
#include "protocol/Md5.h"
#include "server/catalog/ContentFile.h"
#include "server/catalog/SolarTermOfDay.h"

namespace tavemo::server {

namespace fs = std::filesystem;

namespace {

constexpr const char* kGuideType = "typemagazine";
const std::set<std::string> kShortcutTypes = {"typerecipe", "typefoodlist", "typesearch"};
// load accepts exactly these keys, and matches needs a branch for each one: a key listed here
// without a branch leaves its condition unmet, so an entry using it would match nobody.
const std::set<std::string> kAudienceKeys = {"tizhi", "season", "gender", "minAge", "maxAge", "region"};

// Touches `error` only when the read fails, so a caller can return null at once with the file
// already named.
std::optional<std::string> readText(const fs::path& file, std::string& error) {
  auto text = readContentFile(file);
  if (!text) error = "cannot read " + file.string();
  return text;
}

// Every "picture:" name in the value, in document order.
void collectPictures(const Json& value, std::vector<std::string>& names) {
  // A string is judged by its prefix alone, whatever key holds it. Repeated names are kept, so
  // callers drop duplicates themselves.
  if (value.is_string()) {
    const auto& text = value.get_ref<const std::string&>();
    if (text.starts_with(SceneCatalog::kPicturePrefix)) names.push_back(text.substr(std::strlen(SceneCatalog::kPicturePrefix)));
  } else if (value.is_structured()) {
    for (const auto& child : value) collectPictures(child, names);
  }
}

// The value with every "picture:" name turned into its URL.
void resolvePictures(Json& value, const std::string& folderUrl) {
  if (value.is_string()) {
    const auto& text = value.get_ref<const std::string&>();
    // The new string is complete before the assignment replaces the one `text` refers to.
    if (text.starts_with(SceneCatalog::kPicturePrefix))
      value = folderUrl + text.substr(std::strlen(SceneCatalog::kPicturePrefix));
  } else if (value.is_structured()) {
    for (auto& child : value) resolvePictures(child, folderUrl);
  }
}

// A condition that is not an array holds for nobody, so matches turns the entry down instead of
// throwing.
bool listed(const Json& list, const std::string& value) {
  if (!list.is_array()) return false;
  return std::any_of(list.begin(), list.end(), [&](const Json& v) { return v.is_string() && v == value; });
}

// kPicturePath starts and ends with a slash, so `baseUrl` should come without a trailing one.
std::string folderUrl(const std::string& baseUrl, const std::string& sceneId) {
  return baseUrl + SceneCatalog::kPicturePath + sceneId + "/";
}

}  // namespace

std::string SceneCatalog::seasonOf(const std::string& day) {
  // The fixed substr positions below count on exactly eight digits.
  if (day.size() != 8 || !isDigits(day)) return "";
  int y = static_cast<int>(intValue(day.substr(0, 4))), m = static_cast<int>(intValue(day.substr(4, 2))),
      d = static_cast<int>(intValue(day.substr(6, 2)));
  if (y < 1900 || y > 2200 || m < 1 || m > 12 || d < 1 || d > 31) return "";
  // Spring runs from 立春 to 谷雨, and so on by six terms.
  static const char* const kSeasons[] = {"spring", "summer", "autumn", "winter"};
  int term = solarTermOfDay(calendar::JulianDay::numberOfDate(y, m, d));
  // Six terms share a season: term 6 gives index 5 / 6 = 0, spring, and term 7 gives 6 / 6 = 1,
  // summer. solarTermOfDay answers 0 when it finds no term, and the range check keeps that from
  // being used as an index.
  return term >= 1 && term <= 24 ? kSeasons[(term - 1) / 6] : "";
}

// A birthday before 1900 or after `today` counts as unknown. Born 20000615, the difference on
// 20240614 is 239999, which gives 23; one day later it is 240000, which gives 24.
std::optional<int> SceneCatalog::ageOn(const std::string& birthday, const std::string& today) {
  if (birthday.size() != 8 || today.size() != 8 || !isDigits(birthday) || !isDigits(today)) return std::nullopt;
  auto b = intValue(birthday), t = intValue(today);
  if (b < 19000101 || b > t) return std::nullopt;
  // yyyyMMdd compares like a date, so whole years are the difference of the numbers / 10000.
  return static_cast<int>((t - b) / 10000);
}

std::shared_ptr<const SceneCatalog> SceneCatalog::forContent(const fs::path& contentDir, std::string& error) {
  static std::mutex mutex;
  static std::map<fs::path, std::shared_ptr<const SceneCatalog>> loaded;
  // Held during the load as well, so two first requests for a folder do not both read it. The
  // price is that requests for other folders wait too.
  std::lock_guard<std::mutex> lock(mutex);
  auto found = loaded.find(contentDir);
  if (found != loaded.end()) return found->second;
  std::shared_ptr<const SceneCatalog> catalog = load(contentDir, error);
  // A failed load is not remembered, so the next call tries the files again. A loaded catalogue
  // stays for the life of the process, and later edits to its files are not seen.
  if (catalog) loaded.emplace(contentDir, catalog);
  return catalog;
}

std::unique_ptr<SceneCatalog> SceneCatalog::load(const fs::path& contentDir, std::string& error) {
  auto out = std::make_unique<SceneCatalog>();
  out->foods_ = FoodCatalog::forContent(contentDir, error);
  if (!out->foods_) return nullptr;
  const fs::path scenesDir = contentDir / "scenes";
  std::string where = "shelf.json";
  // Captures `where` by reference, so the message names whichever file is being checked at the
  // time of the call.
  auto fail = [&](const std::string& what) {
    error = (scenesDir / where).string() + ": " + what;
    return nullptr;
  };
  auto shelfText = readText(scenesDir / "shelf.json", error);
  if (!shelfText) return nullptr;
  auto shelf = parseJson(*shelfText);
  if (!shelf) return fail("not JSON");
  // The at() and get() calls below throw on a missing key or a wrong type. The catch at the end
  // turns that into an error that names the current file.
  try {
    for (const auto& p : shelf->at("southProvinces")) out->southProvinces_.insert(p.get<std::string>());
    for (const auto& s : shelf->at("sections")) {
      Section section;
      section.id = s.at("sectionId").get<std::string>();
      section.title = s.at("title").get<std::string>();
      section.pick = s.value("pick", "");
      section.matchingFirst = s.value("matchingFirst", false);
      section.limit = s.value("limit", std::size_t{0});
      // An audience section lists no scenes of its own. It draws on the entries other sections
      // list, so an entry meant only for it must still appear in one of those to be loaded.
      if (section.pick == "audience") {
        for (const auto& key : s.at("pickOrder")) {
          section.pickOrder.push_back(key.get<std::string>());
          if (!kAudienceKeys.count(section.pickOrder.back())) return fail("unknown audience key " + key.dump());
        }
      } else if (!section.pick.empty()) {
        return fail(section.id + ": unknown pick " + section.pick);
      } else {
        for (const auto& id : s.at("scenes")) section.scenes.push_back(id.get<std::string>());
        if (section.scenes.empty()) return fail(section.id + ": no scenes");
      }
      if (section.id.empty() || section.title.empty()) return fail("a section needs an id and a title");
      // An id listed by several sections keeps its first position and is read once. Every id a
      // section holds thus ends up in order_, which is what makes entries_.at in entriesOf
      // succeed.
      for (const auto& id : section.scenes)
        if (std::find(out->order_.begin(), out->order_.end(), id) == out->order_.end()) out->order_.push_back(id);
      out->sections_.push_back(std::move(section));
    }

    for (const auto& id : out->order_) {
      where = "guides/" + id + ".json";
      // The id becomes part of file paths here and for the pictures, so it is checked before
      // anything is read with it.
      if (!isSafeFileName(id)) return fail("unsafe id");
      auto text = readText(scenesDir / "guides" / (id + ".json"), error);
      if (!text) return nullptr;
      auto file = parseJson(*text);
      if (!file) return fail("not JSON");
      Entry entry;
      entry.id = id;
      entry.type = file->at("sceneType").get<std::string>();
      entry.title = file->at("title").get<std::string>();
      entry.isNew = file->value("isNew", "0");
      const Json& cover = file->at("cover");
      entry.cover = cover.at("picture").get<std::string>();
      entry.width = cover.at("width").get<double>();
      entry.height = cover.at("height").get<double>();
      // Without conditions the object is empty, and matches then answers false: such an entry is
      // shown only where a section lists it.
      entry.audience = file->value("audience", Json::object());
      if (!entry.audience.is_object()) return fail("audience must be an object");
      for (const auto& [key, value] : entry.audience.items())
        if (!kAudienceKeys.count(key)) return fail("unknown audience key " + key);
      if (entry.title.empty() || entry.width <= 0 || entry.height <= 0) return fail("needs a title and a cover size");

      std::vector<std::string> pictures;
      collectPictures(cover.at("picture"), pictures);
      // Exactly one name here means the cover string carries the prefix. pictures.front() below
      // and the prefix cut in shelf both depend on that.
      if (pictures.size() != 1) return fail("the cover must be a picture: reference");
      if (entry.type == kGuideType) {
        entry.document = file->at("document");
        const Json& doc = entry.document;
        if (doc.at("sceneId") != id) return fail("sceneId differs from the file name");
        const Json& groups = doc.at("groups");
        // From here on the guide's links are followed once, so that a reader cannot be led to a
        // group or page that does not exist.
        if (!groups.contains(doc.at("rootGroupNum").get<std::string>())) return fail("rootGroupNum is not a group");
        const Json& pages = doc.at("pages");
        for (const auto& [group, keys] : groups.items())
          for (const auto& key : keys)
            if (!pages.contains(key.get<std::string>())) return fail("group " + group + " names a missing page");
        for (const auto& [key, page] : pages.items()) {
          std::string pageId = page.at("pageID").get<std::string>();
          // hasPage looks pages up by this id rather than by their key in "pages", so two pages
          // may not share one.
          if (!entry.pageIds.insert(pageId).second) return fail("page id " + pageId + " twice");
          for (const auto& content : page.value("contents", Json::array()))
            if (content.at("contentType") == 301 && !groups.contains(content.at("targetGroupNum").get<std::string>()))
              return fail("page " + key + ": a catalogue entry leads to a missing group");
          // filledDocument dereferences foodIndex without a test, so an unknown food has to stop
          // the load here.
          for (const auto& section : page.value("goodslist", Json::array()))
            for (const auto& food : section.at("items"))
              if (!out->foods_->foodIndex(food.get<std::string>())) return fail("no food " + food.dump());
        }
        collectPictures(doc, pictures);
      } else if (!kShortcutTypes.count(entry.type)) {
        // Shortcut entries pass with `document` left null, which is how the other methods tell
        // them from guides.
        return fail("unknown sceneType " + entry.type);
      }
      // Both densities of the cover, then each page picture once.
      std::string digest;
      std::set<std::string> seen;
      std::string coverName = pictures.front();
      auto dot = coverName.rfind('.');
      if (dot == std::string::npos) return fail("the cover needs an extension");
      pictures.push_back(coverName.substr(0, dot) + "@2x" + coverName.substr(dot));
      for (const auto& name : pictures) {
        if (!isSafeFileName(name)) return fail("unsafe picture name " + name);
        // Also skips a cover that the document names again, so each file counts once in the
        // digest.
        if (!seen.insert(name).second) continue;
        // The folders under `contentDir` mirror kPicturePath, so a file checked here is the one
        // the URL from folderUrl points at.
        auto bytes = readText(contentDir / "m/kx/scenes" / id / name, error);
        if (!bytes) return fail("missing picture " + name);
        digest += md5(*bytes);
      }
      // Hashing the bytes and not just the names lets versionOf give a new version when a picture
      // is replaced under the same name.
      entry.picturesDigest = md5(digest);
      out->entries_.emplace(id, std::move(entry));
    }
  } catch (const std::exception& e) {
    return fail(e.what());
  }
  return out;
}

// All conditions must hold, and an entry without any matches nobody. An unknown age fails both
// minAge and maxAge, whose bounds are inclusive. A province outside southProvinces_, an empty one
// included, counts as north.
bool SceneCatalog::matches(const Entry& entry, const Viewer& viewer) const {
  if (entry.audience.empty()) return false;
  auto age = ageOn(viewer.birthday, viewer.today);
  for (const auto& [key, want] : entry.audience.items()) {
    bool holds = false;
    if (key == "tizhi") holds = listed(want, viewer.tizhi);
    else if (key == "season") holds = listed(want, seasonOf(viewer.today));
    else if (key == "gender") holds = listed(want, viewer.gender);
    else if (key == "minAge") holds = age && want.is_number() && *age >= want.get<int>();
    else if (key == "maxAge") holds = age && want.is_number() && *age <= want.get<int>();
    else if (key == "region") holds = listed(want, southProvinces_.count(viewer.province) ? "south" : "north");
    if (!holds) return false;
  }
  return true;
}

// The position in the section's pick order of the entry's most telling audience key.
int SceneCatalog::rank(const Entry& entry, const Section& section) const {
  // Keys missing from the pick order score its size, which ranks last. With the order tizhi,
  // season, gender, an entry conditioned on gender and season scores min(2, 1) = 1.
  int best = static_cast<int>(section.pickOrder.size());
  for (const auto& [key, want] : entry.audience.items()) {
    auto at = std::find(section.pickOrder.begin(), section.pickOrder.end(), key);
    best = std::min(best, static_cast<int>(at - section.pickOrder.begin()));
  }
  return best;
}

// The pointers lead into entries_, which does not change after loading, so they stay valid as long
// as the catalogue does.
std::vector<const SceneCatalog::Entry*> SceneCatalog::entriesOf(const Section& section, const Viewer& viewer) const {
  std::vector<const Entry*> out;
  if (section.pick == "audience") {
    for (const auto& id : order_)
      if (matches(entries_.at(id), viewer)) out.push_back(&entries_.at(id));
    // Stable, so entries of equal rank keep their order on the shelf and the same viewer gets the
    // same list each time.
    std::stable_sort(out.begin(), out.end(),
                     [&](const Entry* a, const Entry* b) { return rank(*a, section) < rank(*b, section); });
  } else {
    for (const auto& id : section.scenes) out.push_back(&entries_.at(id));
    if (section.matchingFirst)
      std::stable_partition(out.begin(), out.end(), [&](const Entry* e) { return matches(*e, viewer); });
  }
  // The cut comes after the ordering, so the best-placed entries survive it. A limit of 0 means no
  // limit.
  if (section.limit && out.size() > section.limit) out.resize(section.limit);
  return out;
}

Json SceneCatalog::goodsItem(std::size_t food, const std::vector<FoodCatalog::Person>& people) const {
  Json item = foods_->foodItem(food, people);
  const auto& tags = foods_->foodTags(food);
  // A guide is stored per version while a person's diseases change, so every disease's line
  // comes with the entry and the app shows those of the signed-in user.
  Json cautions = Json::array();
  for (const auto& [id, group] : foods_->rules().diseases()) {
    // The person asked about has this one disease and no constitution type, so the lines do not
    // depend on the viewer. Only the first line is used, with the food's name put in front.
    auto lines = foods_->rules().cautions({"", {id}}, tags);
    if (!lines.empty()) cautions.push_back({{"disease", std::to_string(id)}, {"text", foods_->foodName(food) + lines.front().text}});
  }
  return {{"foodid", item.at("foodid")}, {"foodname", item.at("foodname")}, {"tags", item.at("tags")},
          {"facts", tags}, {"cautions", std::move(cautions)}};
}

Json SceneCatalog::filledDocument(const Entry& entry, const std::string& tizhi) const {
  Json doc = entry.document;
  std::vector<FoodCatalog::Person> people;
  // Anything but a single letter from A to I, such as "N" or an empty string, is filled as for a
  // person without a type.
  if (tizhi.size() == 1 && tizhi[0] >= 'A' && tizhi[0] <= 'I') people.push_back({tizhi, {}});
  const RulePerson viewer{people.empty() ? "" : tizhi, {}};
  for (auto& [key, page] : doc.at("pages").items()) {
    if (!page.contains("goodslist")) continue;
    Json sections = Json::array();
    for (auto& section : page.at("goodslist")) {
      Json items = Json::array();
      for (const auto& id : section.at("items")) {
        std::size_t food = *foods_->foodIndex(id.get<std::string>());
        // The version is per type: what the viewer's type must never be offered is left out.
        if (foods_->rules().mayOffer(viewer, foods_->foodTags(food))) items.push_back(goodsItem(food, people));
      }
      // A section whose foods were all held back is dropped, so the app gets no empty heading.
      if (items.empty()) continue;
      section["items"] = std::move(items);
      // `section` is moved out of the page's old list, which is safe because that whole list is
      // replaced right after the loop.
      sections.push_back(std::move(section));
    }
    page["goodslist"] = std::move(sections);
  }
  return doc;
}

std::string SceneCatalog::versionOf(const Entry& entry, const std::string& tizhi) const {
  // Held while the document is filled and hashed, so concurrent requests wait for one result
  // instead of each computing it.
  std::lock_guard<std::mutex> lock(versionsMutex_);
  auto key = std::make_pair(entry.id, tizhi);
  auto found = versions_.find(key);
  if (found != versions_.end()) return found->second;
  Json described = {{"type", entry.type}, {"title", entry.title}, {"isNew", entry.isNew}, {"cover", entry.cover},
                    {"width", entry.width}, {"height", entry.height}};
  // Hashed before the picture names become URLs, so the version is the same under every `baseUrl`.
  // Changes in the food data or the rules do alter it, since they alter the filled goods.
  if (!entry.document.is_null()) described["document"] = filledDocument(entry, tizhi);
  std::string version = md5(jsonText(described) + entry.picturesDigest).substr(0, 12);
  // Ten types and "no type": the cache stays small whatever the requests hold.
  if (versions_.size() < 256) versions_.emplace(key, version);
  return version;
}

Json SceneCatalog::shelf(const Viewer& viewer, const std::string& baseUrl) const {
  Json sections = Json::array();
  std::string etag;
  for (const auto& section : sections_) {
    Json scenes = Json::array();
    std::string versions;
    for (const Entry* entry : entriesOf(section, viewer)) {
      // Of the viewer's data only the type affects a version; the rest decides which entries
      // appear and in what order.
      std::string version = versionOf(*entry, viewer.tizhi);
      versions += version;
      Json scene = {{"sceneId", entry->id}, {"v", version}, {"title", entry->title},
                    {"coverImageUrl", folderUrl(baseUrl, entry->id) + entry->cover.substr(std::strlen(kPicturePrefix))},
                    {"sceneType", entry->type}, {"isNew", entry->isNew}, {"width", entry->width},
                    {"height", entry->height}};
      Json resources = Json::array();
      if (!entry->document.is_null()) {
        // Taken from the stored document, as filling the goods adds foods but is not needed to
        // find the page pictures.
        std::vector<std::string> names;
        collectPictures(entry->document, names);
        std::set<std::string> seen;
        for (const auto& name : names)
          if (seen.insert(name).second) resources.push_back(folderUrl(baseUrl, entry->id) + name);
      }
      scene["resources"] = std::move(resources);
      scenes.push_back(std::move(scene));
    }
    if (scenes.empty()) continue;
    // Entry versions are joined in display order, so adding, removing or reordering entries
    // changes the section's version, and through it the etag.
    std::string v = md5(section.id + "|" + section.title + "|" + versions).substr(0, 12);
    etag += v;
    sections.push_back({{"sectionId", section.id}, {"v", v}, {"title", section.title}, {"scenes", std::move(scenes)}});
  }
  return {{"etag", md5(etag).substr(0, 12)}, {"sections", std::move(sections)}};
}

std::optional<Json> SceneCatalog::document(const std::string& sceneId, const Viewer& viewer,
                                           const std::string& baseUrl) const {
  auto found = entries_.find(sceneId);
  // A shortcut has nothing to download and is answered like an unknown id.
  if (found == entries_.end() || found->second.document.is_null()) return std::nullopt;
  Json doc = filledDocument(found->second, viewer.tizhi);
  // filledDocument returned a copy, so the stored entry keeps its "picture:" names for the next
  // request and base URL.
  resolvePictures(doc, folderUrl(baseUrl, sceneId));
  return doc;
}

bool SceneCatalog::hasGuide(const std::string& sceneId) const {
  auto found = entries_.find(sceneId);
  return found != entries_.end() && !found->second.document.is_null();
}

bool SceneCatalog::hasPage(const std::string& sceneId, const std::string& pageId) const {
  auto found = entries_.find(sceneId);
  // A shortcut's pageIds is empty, so it gives false without a separate test.
  return found != entries_.end() && found->second.pageIds.count(pageId);
}

std::vector<std::string> SceneCatalog::sceneIds() const { return order_; }

}  // namespace tavemo::server
