/*
 * Turns the JSON content resource into checked lookup tables and answers lookups from them. Text
 * goes through parse, which checks the advice, then the combinations, then the pictures, and fills
 * a local object that is handed out only after the whole text has passed, so a caller gets
 * complete content or none. shipped runs this on first use in the current environment and falls
 * back to empty content, for which sections gives an empty list and pictureCount gives 0.
 */
#include "constitution/TizhiContent.h"

#include <set>
#include <system_error>

#include "common/Json.h"
#include "platform/foundation/AppFolders.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/FileSystem.h"

namespace tavemo {

namespace {

// The content of the resources, read once per environment.
struct ShippedContent {
  TizhiContent content;
};

// These texts are both the keys read under "advice" in the JSON and the gender keys of advice_, so
// sections must be asked with the same spelling.
constexpr std::string_view kGenders[] = {"1", "2"};
// This is the full-width colon; a paragraph ending in an ASCII ":" counts as ordinary text.
constexpr std::string_view kColon = "：";

bool isSubHeading(const std::string& paragraph) { return paragraph.ends_with(kColon); }

// The type test comes first because get<std::string>() throws on a value that is not a string.
bool nonEmptyString(const Json& value) { return value.is_string() && !value.get<std::string>().empty(); }

// Every key a lookup can form: "A", each single biased type, each pair of them, and from three
// types on the sets without "I" (TizhiAnalyze::combinationKey).
std::set<std::string> expectedKeys() {
  std::set<std::string> keys{"A"};
  const std::string biased = "BCDEFGHI";
  // Each mask from 1 to 255 picks one subset, with bit 0 for B and bit 7 for I. Letters are
  // appended in ascending order, the order combinationKey gives: mask 13 (bits 0, 2 and 3) yields
  // "BDE".
  for (std::size_t mask = 1; mask < (1u << biased.size()); ++mask) {
    std::string key;
    for (std::size_t i = 0; i < biased.size(); ++i)
      if (mask & (1u << i)) key += biased[i];
    // Mask 129 yields "BI", kept as a pair; mask 131 yields "BCI", dropped because a lookup for
    // those three uses "BC". That leaves 8 singles, 28 pairs and 99 larger sets, so 136 keys with
    // "A".
    if (key.size() <= 2 || key.find('I') == std::string::npos) keys.insert(key);
  }
  return keys;
}

// One type's sections: five, each with a title and paragraphs; sub-headings (paragraphs
// ending in "：") only in the last one, which opens with one, never ends with one and never
// has two in a row.
std::optional<std::vector<TizhiSection>> readSections(const Json& value, const std::string& where, std::string& error) {
  if (!value.is_array() || value.size() != TizhiContent::kSectionCount) {
    error = where + ": expected " + std::to_string(TizhiContent::kSectionCount) + " sections";
    return std::nullopt;
  }
  std::vector<TizhiSection> sections;
  for (std::size_t s = 0; s < value.size(); ++s) {
    const Json& section = value[s];
    // Messages count sections and paragraphs from 1, as in "advice 1 C section 5: sub-heading out
    // of place at paragraph 3".
    std::string at = where + " section " + std::to_string(s + 1);
    // The order of these tests matters: contains has to succeed before [] is used, since reading
    // an absent key of a const Json is undefined behaviour.
    if (!section.is_object() || !section.contains("title") || !nonEmptyString(section["title"]) ||
        !section.contains("content") || !section["content"].is_array() || section["content"].empty()) {
      error = at + ": needs a title and paragraphs";
      return std::nullopt;
    }
    TizhiSection read{section["title"].get<std::string>(), {}};
    for (const Json& paragraph : section["content"]) {
      if (!nonEmptyString(paragraph)) {
        error = at + ": a paragraph is not a non-empty text";
        return std::nullopt;
      }
      read.content.push_back(paragraph.get<std::string>());
    }
    const bool last = s + 1 == value.size();
    // Headings are checked in a second pass because the rule needs the paragraph count. In the
    // last section, heading, text, heading, text passes; heading, heading, text fails at paragraph
    // 2, and heading, text, heading fails at paragraph 3. In the other sections the first heading
    // found is refused.
    for (std::size_t p = 0; p < read.content.size(); ++p) {
      bool heading = isSubHeading(read.content[p]);
      bool misplaced = last ? (p == 0 && !heading) || (heading && p + 1 == read.content.size()) ||
                                  (heading && p > 0 && isSubHeading(read.content[p - 1]))
                            : heading;
      if (misplaced) {
        error = at + ": sub-heading out of place at paragraph " + std::to_string(p + 1);
        return std::nullopt;
      }
    }
    sections.push_back(std::move(read));
  }
  return sections;
}

}  // namespace

// Stops at the first fault. `error` is written only on failure and is not cleared on success, so
// the returned optional decides, not the text.
std::optional<TizhiContent> TizhiContent::parse(std::string_view text, std::string& error) {
  std::optional<Json> root = parseJson(text);
  if (!root || !root->is_object()) {
    error = "not a JSON object";
    return std::nullopt;
  }
  TizhiContent content;

  const Json* advice = objectForKeyNotNull(*root, "advice");
  if (!advice || !advice->is_object()) {
    error = "advice: missing";
    return std::nullopt;
  }
  for (std::string_view gender : kGenders) {
    const Json* byCode = objectForKeyNotNull(*advice, std::string(gender));
    if (!byCode || !byCode->is_object()) {
      error = "advice " + std::string(gender) + ": missing";
      return std::nullopt;
    }
    for (char code : TizhiScores::kCodes) {
      std::string key(1, code);
      std::string where = "advice " + std::string(gender) + " " + key;
      const Json* value = objectForKeyNotNull(*byCode, key);
      if (!value) {
        error = where + ": missing";
        return std::nullopt;
      }
      auto sections = readSections(*value, where, error);
      if (!sections) return std::nullopt;
      content.advice_[std::string(gender)][key] = std::move(*sections);
    }
  }

  const Json* texts = objectForKeyNotNull(*root, "combinationTexts");
  const Json* entries = objectForKeyNotNull(*root, "combinations");
  if (!texts || !texts->is_array() || !entries || !entries->is_array()) {
    error = "combinationTexts and combinations: missing";
    return std::nullopt;
  }
  for (const Json& t : *texts) {
    if (!nonEmptyString(t)) {
      error = "combinationTexts: every text must be a non-empty text";
      return std::nullopt;
    }
  }
  // `keys` catches duplicates and is later compared with the expected set; `used` collects the
  // text numbers that entries refer to.
  std::set<std::string> keys;
  std::set<std::size_t> used;
  for (const Json& entry : *entries) {
    // The size is tested before the elements are indexed. is_number_unsigned also turns away
    // negative and fractional numbers, so the conversion to size_t below cannot wrap.
    if (!entry.is_array() || entry.size() != 3 || !nonEmptyString(entry[0]) || !nonEmptyString(entry[1]) ||
        !entry[2].is_number_unsigned()) {
      error = "combinations: each entry is [key, priority, text number], found " + entry.dump();
      return std::nullopt;
    }
    std::string key = entry[0].get<std::string>();
    std::string priority = entry[1].get<std::string>();
    std::size_t number = entry[2].get<std::size_t>();
    if (!keys.insert(key).second) {
      error = "combinations: key " + key + " twice";
      return std::nullopt;
    }
    if (priority.size() != 1 || key.find(priority) == std::string::npos) {
      error = "combinations " + key + ": the priority must be one of its types";
      return std::nullopt;
    }
    // Text numbers start at 1, so number 1 reads element 0. Zero has to be refused here, before
    // the subtraction below would wrap it to a huge index.
    if (number < 1 || number > texts->size()) {
      error = "combinations " + key + ": no text number " + std::to_string(number);
      return std::nullopt;
    }
    used.insert(number);
    content.combinations_.push_back({key, {priority, (*texts)[number - 1].get<std::string>()}});
  }
  // Comparing whole sets refuses both a lookup key without an entry and an entry that no lookup
  // could reach.
  if (keys != expectedKeys()) {
    error = "combinations: the keys must be exactly those a lookup can form (" + std::to_string(keys.size()) + " of " +
            std::to_string(expectedKeys().size()) + " given)";
    return std::nullopt;
  }
  // The numbers in `used` are distinct and within range, so equal sizes mean that no text is left
  // over. Entries may share a text: with three texts and the numbers 1, 1, 3, `used` holds two and
  // the content is refused.
  if (used.size() != texts->size()) {
    error = "combinationTexts: some texts are used by no combination";
    return std::nullopt;
  }

  const Json* pictures = objectForKeyNotNull(*root, "pictures");
  if (!pictures || !pictures->is_object()) {
    error = "pictures: missing";
    return std::nullopt;
  }
  for (char code : TizhiScores::kCodes) {
    const Json* counts = objectForKeyNotNull(*pictures, std::string(1, code));
    if (!counts || !counts->is_array() || counts->size() != 2 || !(*counts)[0].is_number_unsigned() ||
        !(*counts)[1].is_number_unsigned() || (*counts)[0].get<int>() < 1 || (*counts)[1].get<int>() < 1) {
      error = std::string("pictures ") + code + ": expected [male count, female count], each at least 1";
      return std::nullopt;
    }
    // Male count first, female second; pictureCount relies on this order.
    content.pictures_[code] = {(*counts)[0].get<int>(), (*counts)[1].get<int>()};
  }
  return content;
}

const TizhiContent& TizhiContent::shipped() {
  return platform::Environment::current()
      .object<ShippedContent>([] {
        std::error_code ec;
        auto text = platform::FileSystem::current().read(platform::AppFolders::current().resources / kResourceName,
                                                         platform::kResourceFileLimit, ec);
        std::string error;
        auto shipped = std::make_shared<ShippedContent>();
        // A failed read leaves the default content, and a failed parse is replaced by the same
        // empty content. The error text is dropped here, so callers notice a fault only through
        // empty lookups.
        if (text) shipped->content = parse(*text, error).value_or(TizhiContent{});
        return shipped;
      })
      ->content;
}

const std::vector<TizhiSection>& TizhiContent::sections(std::string_view tizhi, std::string_view gender) const {
  // The result is a reference, so the empty answer needs a list that outlives the call.
  static const std::vector<TizhiSection> none;
  auto byGender = advice_.find(gender);
  if (byGender == advice_.end()) return none;
  auto sections = byGender->second.find(tizhi);
  return sections == byGender->second.end() ? none : sections->second;
}

int TizhiContent::pictureCount(char tizhi, char gender) const {
  auto it = pictures_.find(tizhi);
  // Gender is checked here because the index below would treat anything other than '1' as female.
  if (it == pictures_.end() || (gender != '1' && gender != '2')) return 0;
  return it->second[gender == '1' ? 0 : 1];
}

}  // namespace tavemo
