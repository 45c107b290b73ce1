#pragma once
// UTS #46 mapping changes that the installed ICU may predate.
//
// ICU 72 (Debian 12) processes domain names with the IDNA mapping table of Unicode 15.0. The
// table was revised in Unicode 15.1 and 16.0: 71 code points that ICU 72 knows and rejects are
// now mapped or ignored (capital sharp s maps to "ß" instead of "ss"; Georgian capitals, U+04C0,
// U+2132, U+2183 and five CJK compatibility ideographs map to a lower-case or unified form;
// several invisible format characters are ignored). Mapping them before ICU runs gives the
// current table's result, since each replacement is valid in the old table as well. Applying it
// on a newer ICU changes nothing; it can go once the oldest supported ICU is 76 or later.
// Not covered: U+1806, valid only in the new table, and the code points assigned after Unicode
// 15.0 (10615 up to Unicode 17, most of them CJK Extensions I and J and Egyptian hieroglyphs).
// A replacement cannot cover these: ICU 72 refuses every code point it does not know, whatever
// precedes it, and some new marks and vowel signs compose or reorder under normalization, which
// ICU 72 would not do. They are accepted once the oldest supported ICU is 78 or later.
#include <optional>
#include <string>
#include <string_view>

namespace zuvo::url {

// `domain` with the revised mappings applied, or nullopt when it holds none of those code points.
// `domain` must be well-formed UTF-8.
std::optional<std::string> apply_idna_mapping_update(std::string_view domain);

}  // namespace zuvo::url
