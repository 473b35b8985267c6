// Colours and variants of colour effects, read from the presentation's web-page export: the
// slide page's animation elements ("<oa:" tags) carry the preset id, class and subtype and the
// colour they animate to. Each call reads the page from its start; nothing is kept.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace effects {

// "#RRGGBB" or "rgb(r, g, b)", or two of them joined by ";", as 0x00BBGGRR colours. Returns the
// number of colours read (0, 1 or 2); a failed "rgb(" form gives 0 and both colours 0, and a ";"
// part with neither form gives that colour 0.
int32_t ParseHtmlColor(std::string_view text, int32_t* first, int32_t* second);

// The colour(s) of the first animated-colour element after the n-th element of the preset id and
// class on the slide's page ("slide%04d.htm" in the files folder); ParseHtmlColor's result, or 0
// with both colours 0 when the page, the match or the value is missing.
int32_t ReadEffectTargetColor(const std::string& workFolder, const std::string& filesFolder,
                              int32_t slideNumber, std::string_view presetId,
                              std::string_view presetClass, uint16_t n, int32_t* first,
                              int32_t* second);

// The first three characters of the n-th matching element's subtype; "" when there is none.
std::string ReadEffectPresetSubType(const std::string& workFolder, const std::string& filesFolder,
                                    int32_t slideNumber, std::string_view presetId,
                                    std::string_view presetClass, uint16_t n);

}  // namespace effects
