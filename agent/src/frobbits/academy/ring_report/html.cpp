/*
 * Renders the ring study page as one HTML text with inline style and SVG charts, without touching
 * any file. The rows are grouped by target, and each group becomes a section with its definition,
 * legend, two success charts, a cost chart and an evidence table; the catalogue and the policy
 * snapshots follow. Colours depend on the order in which series first occur in a target's rows,
 * and the legend and charts each derive that same order, so a colour means the same series
 * throughout a section. Texts are escaped when they are placed in markup, and chart coordinates
 * are written by one rounding function.
 */
#include "frobbits/academy/ring_report/html.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <unordered_map>

namespace frobbits::academy::ring_html {

namespace {

// colour() reduces its index modulo 7, the length of this list, so both must change together. An
// eighth series takes the first colour again.
constexpr const char* kPalette[] = {"#176b87", "#bd3f32", "#39834a", "#9b6a00", "#69479b", "#167d75", "#a33f73"};

std::string dec(std::int64_t v) { return std::to_string(v); }

// The series of the rows in first-occurrence order, and each series' place.
struct SeriesList {
  std::vector<std::string> labels;
  std::unordered_map<std::string, std::int64_t> index;
  explicit SeriesList(const std::vector<RingStudyRow>& rows) {
    for (const auto& row : rows) {
      auto label = studySeries(row);
      // The index given to a new label is the list's size before it is added, which is its later
      // position. The map takes a copy, so the label can still be moved into the list; a repeated
      // label changes neither.
      if (index.emplace(label, static_cast<std::int64_t>(labels.size())).second) labels.push_back(std::move(label));
    }
  }
};

// The last line gets a line feed too, so joined blocks can follow one another directly.
std::string joinLinesEnded(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& line : lines) out.append(line).push_back('\n');
  return out;
}

}  // namespace

// --- escaping and the policy section ---

std::string html(std::string_view text) {
  // Going byte by byte keeps an inserted "&" from being escaped again: "a<b" becomes "a&lt;b". A
  // single quote stays as it is, so the result fits element text and double-quoted attributes, not
  // single-quoted ones.
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string renderPolicies(const std::vector<PolicySnapshot>& snapshots) {
  std::string out = "<section class=\"policies\"><h2>Header policy snapshots</h2>";
  for (const auto& [hash, text] : snapshots) out += "<h3>" + html(hash) + "</h3><pre>" + html(text) + "</pre>";
  return out + "</section>";
}

// --- scales, series, colours and numbers ---

double xPosition(const std::vector<std::int64_t>& values, std::int64_t v) {
  // One value sits in the middle of the axis, (60 + 870) / 2 = 465. Without this case the span
  // would be 0 and the division below would fail to give a position.
  if (values.size() == 1) return 465.0;
  // The place depends on the rank among the values, not on their size: 1, 2 and 10 land at 60, 465
  // and 870. Callers pass a sorted, distinct list that contains the value.
  const double i = static_cast<double>(indexOf(v, values));
  const double span = static_cast<double>(static_cast<std::int64_t>(values.size()) - 1);
  return 60.0 + (i * 810.0) / span;
}

double yPosition(std::int64_t p) {
  // SVG y grows downward, so the share is inverted: 100 gives 25, 50 gives 137.5 and 0 gives 250.
  // Nothing is clamped; a value outside 0 to 100 lands outside the frame.
  const double share = static_cast<double>(p) / 100.0;
  return (1.0 - share) * 225.0 + 25.0;
}

// This text is both the key that groups points and the label shown in the legend, so a change here
// alters grouping and display together.
std::string studySeries(const RingStudyRow& row) { return row.ringRowPolicy + " / " + row.ringRowMode; }

std::int64_t seriesIndex(const std::vector<RingStudyRow>& rows, std::string_view key) {
  // The list is rebuilt on each call, which costs a pass over the rows; renderCostSvg keeps its
  // own list for its loop. A key that does not occur gives 0, the same as the first series.
  const SeriesList series(rows);
  const auto found = series.index.find(std::string(key));
  return found == series.index.end() ? 0 : found->second;
}

std::string colour(std::int64_t k) {
  // The second step keeps a negative index in range, because % keeps the sign in C++: -1 gives -1,
  // then 6, the last colour.
  const std::int64_t r = ((k % 7) + 7) % 7;
  return kPalette[r];
}

// Writes one decimal, rounding the shortest decimal digits and not the binary value, with exact
// halves going to the even digit: 0.25 becomes "0.2" and 0.35 becomes "0.4".
std::string number(double x) {
  // NaN and the infinities have no digits to take apart, so they must leave before the conversion
  // below.
  if (std::isnan(x)) return "NaN";
  if (std::isinf(x)) return x > 0 ? "Infinity" : "-Infinity";
  // The sign is taken off first, so negative values round as the mirror image of positive ones.
  // The test is on the sign bit, and negative zero therefore gives "-0.0".
  if (std::signbit(x)) return "-" + number(-x);
  // The shortest round-trip digits, as d.ddd e±x.
  char buffer[64];
  // Without a precision, to_chars writes the fewest digits that read back as the same double,
  // independent of the locale. The shortest form of a double fits well within 64 bytes.
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::scientific);
  const std::string_view sci(buffer, static_cast<std::size_t>(written.ptr - buffer));
  const auto ePos = sci.find('e');
  // Only the digits are kept and the exponent alone says where the point goes: 137.5 is
  // "1.375e+02", giving digits "1375" and exponent 2.
  std::string digits;
  for (const char c : sci.substr(0, ePos))
    if (c != '.') digits.push_back(c);
  int exponent = 0;
  const auto expText = sci.substr(ePos + 1);
  // from_chars does not accept a leading plus sign, so it is stepped over; a minus sign is read as
  // usual.
  std::from_chars(expText.data() + (expText.front() == '+' ? 1 : 0), expText.data() + expText.size(), exponent);
  std::string integer, fraction;
  if (exponent >= 0) {
    // An exponent of 2 means three digits before the point, so "1375" splits into "137" and "5".
    const auto intDigits = static_cast<std::size_t>(exponent) + 1;
    integer = digits.substr(0, std::min(intDigits, digits.size()));
    // The shortest form drops trailing zeros: 870 arrives as "87" with exponent 2 and needs one
    // zero to become "870".
    if (integer.size() < intDigits) integer.append(intDigits - integer.size(), '0');
    if (digits.size() > intDigits) fraction = digits.substr(intDigits);
  } else {
    integer = "0";
    // An exponent of -1 puts the first digit right after the point, and each step below that adds
    // a zero: 0.05 has exponent -2 and gives the fraction "05".
    fraction = std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  }
  char kept = fraction.empty() ? '0' : fraction[0];
  const std::string_view dropped = fraction.size() > 1 ? std::string_view(fraction).substr(1) : std::string_view{};
  bool up = false;
  if (!dropped.empty()) {
    // The first dropped digit decides, except for a 5: then any later nonzero digit rounds up, and
    // an exact half rounds up only when the kept digit is odd.
    if (dropped[0] > '5') up = true;
    else if (dropped[0] == '5')
      up = dropped.find_first_not_of('0', 1) != std::string_view::npos || (kept - '0') % 2 == 1;
  }
  if (up) {
    if (kept != '9') {
      ++kept;
    } else {
      // A 9 that rounds up becomes 0 and carries into the integer part. For 99.96 both nines turn
      // to 0, the carry runs off the front, and the inserted 1 gives "100.0".
      kept = '0';
      std::size_t i = integer.size();
      while (i > 0 && integer[i - 1] == '9') integer[--i] = '0';
      if (i == 0) integer.insert(integer.begin(), '1');
      else ++integer[i - 1];
    }
  }
  const auto firstNonZero = integer.find_first_not_of('0');
  integer = firstNonZero == std::string::npos ? "0" : integer.substr(firstNonZero);
  return integer + "." + kept;
}

// The replacement comes first in the argument list; both parameters have the same type, so swapped
// arguments would still compile.
std::string fallback(std::string_view replacement, std::string_view value) {
  return std::string(value.empty() ? replacement : value);
}

// --- SVG frame ---

const std::string svgOpen = R"(<svg viewBox="0 0 900 300" role="img" xmlns="http://www.w3.org/2000/svg">)";

// The label is escaped here, so callers pass plain text; escaping it beforehand would show the
// entities on the page.
std::string svgText(double x, double y, std::string_view label) {
  return "<text x=\"" + number(x) + "\" y=\"" + number(y) +
         "\" font-family=\"system-ui\" font-size=\"12\" fill=\"#4c5752\">" + html(label) + "</text>";
}

const std::vector<std::string>& axisLines() {
  // The frame and grid are the same in every chart, so they are built once on first use. Callers
  // copy the list before adding their own lines.
  static const std::vector<std::string> lines = [] {
    std::vector<std::string> out{
        R"(<line x1="60" y1="25" x2="60" y2="250" stroke="#68736e"/><line x1="60" y1="250" x2="870" y2="250" stroke="#68736e"/>)"};
    // The grid lines fall at y 250, 193.75, 137.5, 81.25 and 25, and number() writes the second as
    // 193.8 and the fourth as 81.2. The extra 4 lowers each label's baseline so that the text sits
    // beside its line.
    for (const std::int64_t p : {0, 25, 50, 75, 100}) {
      const double y = yPosition(p);
      out.push_back("<line x1=\"60\" y1=\"" + number(y) + "\" x2=\"870\" y2=\"" + number(y) +
                    "\" stroke=\"#e1e4e1\"/>" + svgText(18.0, y + 4.0, dec(p) + "%"));
    }
    return out;
  }();
  return lines;
}

std::string svgAxes(const std::vector<std::int64_t>& values, std::string_view title) {
  std::vector<std::string> lines = axisLines();
  lines.push_back(svgText(450.0, 290.0, title));
  // Ticks use the same xPosition as the points, with the same list, so each label stands under its
  // column.
  for (const auto v : values) lines.push_back(svgText(xPosition(values, v), 270.0, dec(v)));
  return joinLinesEnded(lines);
}

std::string svgCostAxes(std::int64_t maxCalls) {
  std::vector<std::string> lines = axisLines();
  lines.push_back(svgText(450.0, 290.0, "Observed provider calls"));
  lines.push_back(svgText(60.0, 270.0, "0"));
  // The right end stands for maxCalls and the left for 0; renderCostSvg must place its circles on
  // this same linear scale.
  lines.push_back(svgText(870.0, 270.0, dec(maxCalls)));
  return joinLinesEnded(lines);
}

// --- success charts ---

std::vector<SuccessPoint> successPoints(const RowSelector& selector, const std::vector<RingStudyRow>& rows) {
  std::vector<SuccessPoint> points;
  // Maps a series and x value to a position in the points. A position stays valid when the vector
  // grows, where a pointer or reference might not.
  std::map<std::pair<std::string, std::int64_t>, std::size_t> place;
  for (const auto& row : rows) {
    auto key = std::make_pair(studySeries(row), selector(row));
    // The map stores a copy of the key, so its text can be moved into the new point afterwards.
    auto [at, fresh] = place.emplace(key, points.size());
    if (fresh) points.push_back({std::move(key.first), key.second, 0, 0});
    // Taken only after a possible push_back, which could otherwise leave the reference dangling.
    auto& point = points[at->second];
    ++point.pointSamples;
    point.pointPasses += row.ringRowPassed ? 1 : 0;
  }
  return points;
}

// The Wilson score interval at about 95 percent, in whole percent. For 8 passes of 10 samples the
// centre is about 0.717 and the margin 0.227, which gives 49 and 94.
std::pair<std::int64_t, std::int64_t> wilson(std::int64_t passes, std::int64_t samples) {
  // No samples say nothing about the rate, so the whole range is returned; the division by n below
  // would have no meaning.
  if (samples == 0) return {0, 100};
  const double z = 1.96;
  const double zz = z * z;
  const double n = static_cast<double>(samples);
  const double p = static_cast<double>(passes) / n;
  const double denominator = zz / n + 1.0;
  const double centre = (p + zz / (n + n)) / denominator;
  const double margin = (std::sqrt((p * (1.0 - p) + zz / (n * 4.0)) / n) * z) / denominator;
  const double lower = std::nearbyint((centre - margin) * 100.0);
  const double upper = std::nearbyint((centre + margin) * 100.0);
  // Counts that no ledger of this program holds (passes below 0 or above the samples) give no
  // finite bound; converting one to an integer would be undefined.
  if (!std::isfinite(lower) || !std::isfinite(upper) || std::fabs(lower) > 1e15 || std::fabs(upper) > 1e15)
    return {0, 100};
  return {static_cast<std::int64_t>(lower), static_cast<std::int64_t>(upper)};
}

std::vector<std::string> renderSuccessPoint(const std::vector<std::int64_t>& xs, std::string_view colour,
                                            const SuccessPoint& point) {
  const double x = xPosition(xs, point.pointX);
  // This percentage is rounded down, while the interval's bounds are rounded to the nearest whole
  // number.
  const std::int64_t p = percent(point.pointPasses, point.pointSamples);
  const double y = yPosition(p);
  const auto [low, high] = wilson(point.pointPasses, point.pointSamples);
  const std::string c(colour);
  // SVG paints in document order, so the interval line comes first and the circle covers its
  // middle. The label is set 7 units to the right and 7 above.
  return {"<line x1=\"" + number(x) + "\" y1=\"" + number(yPosition(low)) + "\" x2=\"" + number(x) + "\" y2=\"" +
              number(yPosition(high)) + "\" stroke=\"" + c + "\"/>",
          "<circle cx=\"" + number(x) + "\" cy=\"" + number(y) + "\" r=\"4\" fill=\"" + c + "\"/>",
          svgText(x + 7.0, y - 7.0, dec(p) + "% n=" + dec(point.pointSamples))};
}

std::vector<std::string> renderSeries(const std::vector<std::int64_t>& xs, std::string_view colour,
                                      const std::vector<SuccessPoint>& points) {
  std::string pairs;
  // The polyline's positions repeat the formulas of renderSuccessPoint, so the line passes through
  // the centres of the circles; change both together.
  for (const auto& point : points) {
    if (!pairs.empty()) pairs += ' ';
    pairs += number(xPosition(xs, point.pointX)) + "," +
             number(yPosition(percent(point.pointPasses, point.pointSamples)));
  }
  // The connecting line is the first element so that the point markers are painted over it.
  std::vector<std::string> lines{"<polyline fill=\"none\" stroke=\"" + std::string(colour) +
                                 "\" stroke-width=\"2\" points=\"" + pairs + "\"/>"};
  for (const auto& point : points)
    for (auto& line : renderSuccessPoint(xs, colour, point)) lines.push_back(std::move(line));
  return lines;
}

std::string renderSuccessSvg(const RowSelector& selector, std::string_view title, const std::vector<RingStudyRow>& rows) {
  const auto points = successPoints(selector, rows);
  // The x values are shared by all series, so equal values line up in one column even when a
  // series lacks some of them.
  std::vector<std::int64_t> xs;
  std::vector<std::string> labels;
  std::unordered_map<std::string, std::vector<SuccessPoint>> bySeries;
  for (const auto& point : points) {
    if (std::find(xs.begin(), xs.end(), point.pointX) == xs.end()) xs.push_back(point.pointX);
    auto& group = bySeries[point.pointSeries];
    // An empty group means the series is met for the first time. The labels keep that order,
    // because an unordered_map has none to rely on.
    if (group.empty()) labels.push_back(point.pointSeries);
    group.push_back(point);
  }
  // xPosition goes by rank, so the axis runs in ascending order only if the values are sorted
  // before anything is drawn.
  std::sort(xs.begin(), xs.end());
  std::string out = svgOpen + "\n" + svgAxes(xs, title) + "\n";
  // Points arrive in row order, so k numbers the series exactly as SeriesList does; the colours
  // match the legend because of that.
  for (std::size_t k = 0; k < labels.size(); ++k)
    out += joinLinesEnded(renderSeries(xs, colour(static_cast<std::int64_t>(k)), bySeries[labels[k]]));
  return out + "</svg>\n";
}

// --- cost chart and legend ---

std::string renderCostSvg(const std::vector<RingStudyRow>& rows) {
  // Starting at 1 keeps the scale from dividing by 0 when no row has provider calls, or when there
  // are no rows.
  std::int64_t maxCalls = 1;
  for (const auto& row : rows)
    if (row.ringRowProviderCalls >= maxCalls) maxCalls = row.ringRowProviderCalls;
  const SeriesList series(rows);
  std::string out = svgOpen + "\n" + svgCostAxes(maxCalls) + "\n";
  for (const auto& row : rows) {
    // With a maximum of 120 calls, 30 calls land at 30 * 810 / 120 + 60 = 262.5.
    const double x = (static_cast<double>(row.ringRowProviderCalls) * 810.0) / static_cast<double>(maxCalls) + 60.0;
    // The score is drawn on the percent grid as it is, so 50 lies on the middle line.
    const double y = yPosition(row.ringRowScore);
    // The lookup of the series cannot miss, since the list was built from these same rows. The
    // small label gives depth and iteration maximum, such as "d2/i5".
    out += "<circle cx=\"" + number(x) + "\" cy=\"" + number(y) + "\" r=\"5\" fill=\"" +
           colour(series.index.at(studySeries(row))) + "\"/><text x=\"" + number(x + 7.0) + "\" y=\"" +
           number(y - 6.0) + "\" font-size=\"11\">d" + dec(row.ringRowDepth) + "/i" + dec(row.ringRowIterationMax) +
           "</text>\n";
  }
  return out + "</svg>\n";
}

std::string renderLegend(const std::vector<RingStudyRow>& rows) {
  // Must be given the same rows as the charts of its section, or the colour order could differ
  // from theirs.
  const SeriesList series(rows);
  std::string out = "<div class=\"legend\">";
  for (std::size_t k = 0; k < series.labels.size(); ++k)
    out += "<span><i class=\"swatch\" style=\"background:" + colour(static_cast<std::int64_t>(k)) + "\"></i>" +
           html(series.labels[k]) + "</span>";
  return out + "</div>";
}

// --- tables, the definition block and the page ---

namespace {

// Items are joined unescaped, because renderDefinition escapes the finished block as a whole.
std::string joinedItems(const std::vector<std::string>& items) {
  std::string joined;
  for (std::size_t i = 0; i < items.size(); ++i) joined += (i ? "; " : "") + items[i];
  return joined;
}

// The value goes in without escaping, so pass only numbers and fixed words; text from a row
// belongs in textCell.
std::string numCell(std::string_view value) { return "<td class=\"num\">" + std::string(value) + "</td>"; }
std::string textCell(std::string_view value) { return "<td>" + html(value) + "</td>"; }

// The pointer refers into the caller's vector and is valid only while that stays unchanged; null
// means the catalogue does not hold the id.
const RingTarget* findTarget(const std::vector<RingTarget>& targets, std::string_view id) {
  for (const auto& t : targets)
    if (t.ringTargetId == id) return &t;
  return nullptr;
}

// Expects rows of this target only, as it does no filtering. A target missing from the catalogue
// still gets its charts and table, with a note in place of the definition.
std::string studySection(const std::vector<RingStudyRow>& targetRows, const std::vector<RingTarget>& targets,
                         std::string_view id) {
  const RingTarget* target = findTarget(targets, id);
  const std::vector<std::string> elements{
      "<section class=\"study\"><h2>" + html(id) + "</h2>",
      target ? renderDefinition(*target, targetRows) : "<p>Target definition unavailable.</p>",
      renderLegend(targetRows),
      "<h3>Test success by ring depth</h3>",
      renderSuccessSvg([](const RingStudyRow& r) { return r.ringRowDepth; }, "Ring depth", targetRows),
      "<h3>Test success by inner iteration maximum</h3>",
      renderSuccessSvg([](const RingStudyRow& r) { return r.ringRowIterationMax; }, "Iteration maximum", targetRows),
      "<h3>Outcome score against observed provider calls</h3>",
      renderCostSvg(targetRows),
      "<h3>Configuration evidence</h3>",
      renderEvidenceTable(targetRows),
      "</section>"};
  return joinLinesEnded(elements);
}

constexpr std::string_view kHead =
    R"(<!doctype html><html lang="en"><head><meta charset="utf-8"><meta name="viewport" content="width=device-width,initial-scale=1">)";
// The class names here are the ones the render functions write into the markup, so a rename must
// be made in both places.
constexpr std::string_view kStyle =
    "<style>*{box-sizing:border-box}body{margin:0;background:#f4f5f2;color:#18201d;font:14px "
    "system-ui,sans-serif;letter-spacing:0}header{background:#18201d;color:#fff;padding:20px 28px;border-bottom:5px "
    "solid #e0a526}h1{font-size:24px;margin:0 0 4px}header p{margin:0;color:#cdd6d1}main{max-width:1180px;margin:auto;"
    "padding:20px 28px 40px}.status{padding:10px 0;border-bottom:1px solid #cbd0cc}.study,.catalog,.policies{padding:"
    "22px 0;border-bottom:1px solid #cbd0cc}h2{font-size:18px;margin:0 0 12px}h3{font-size:15px;margin:18px 0 8px}"
    "svg{display:block;width:100%;height:auto;background:#fff;border:1px solid #cbd0cc;border-radius:4px}pre{"
    "white-space:pre-wrap;overflow-wrap:anywhere;background:#202824;color:#e9efeb;padding:14px;border-radius:4px;"
    "max-height:300px;overflow:auto}table{width:100%;border-collapse:collapse;background:#fff}th,td{text-align:left;"
    "padding:8px;border-bottom:1px solid #d8dcda;vertical-align:top}th{background:#e8ebe8}td.num{text-align:right;"
    "font-variant-numeric:tabular-nums}.table-wrap{overflow:auto;border:1px solid #cbd0cc;border-radius:4px}.note{"
    "color:#4c5752}.legend{display:flex;flex-wrap:wrap;gap:14px;margin:5px 0 8px}.swatch{display:inline-block;width:"
    "12px;height:3px;margin-right:5px;vertical-align:middle}@media(max-width:700px){main{padding:16px}header{padding:"
    "18px 16px}}</style></head><body>";
// Leaves the main element open; renderRingStudyHtml closes it with its last element.
constexpr std::string_view kHeader =
    "<header><h1>Frobbits Ring Study</h1><p>Static graphs rendered from persisted evaluation records</p></header>"
    "<main>";

}  // namespace

// The seven cells follow the column heads in renderCatalog, and the two must be changed together.
std::string catalogRow(const RingTarget& t) {
  return "<tr>" + textCell(t.ringTargetId) + textCell(t.ringTargetFamily) + textCell(t.ringTargetLanguage) +
         textCell(t.ringTargetDeclaredTier) + textCell(t.ringTargetTierBasis) + textCell(t.ringTargetContentHash) +
         textCell(t.ringTargetSimilarityCluster) + "</tr>";
}

std::string renderCatalog(const std::vector<RingTarget>& targets) {
  std::string out =
      "<section class=\"catalog\"><h2>Benchmark catalogue</h2><div class=\"table-wrap\"><table><thead><tr>"
      "<th>Target</th><th>Family</th><th>Language</th><th>Declared stage</th><th>Stage basis</th><th>Hash</th>"
      "<th>Cluster</th></tr></thead><tbody>";
  for (const auto& t : targets) out += catalogRow(t);
  return out + "</tbody></table></div></section>";
}

// The cells follow the heads of renderEvidenceTable, not the ledger's order: the repetition is
// followed by success and score, and the call counts come last.
std::string evidenceRow(const RingStudyRow& r) {
  return "<tr>" + textCell(r.ringRowPolicy) + textCell(r.ringRowMode) + numCell(dec(r.ringRowDepth)) +
         numCell(dec(r.ringRowIterationMax)) + numCell(dec(r.ringRowRepetition)) +
         numCell(r.ringRowPassed ? "yes" : "no") + numCell(dec(r.ringRowScore)) +
         numCell(dec(r.ringRowProviderCalls)) + numCell(dec(r.ringRowAssessorCalls)) + "</tr>";
}

std::string renderEvidenceTable(const std::vector<RingStudyRow>& rows) {
  std::string out =
      "<div class=\"table-wrap\"><table><thead><tr><th>Policy</th><th>Assessment</th><th>Depth</th>"
      "<th>Iterations</th><th>Repetition</th><th>Success</th><th>Score</th><th>Provider calls</th>"
      "<th>Assessor calls</th></tr></thead><tbody>";
  for (const auto& r : rows) out += evidenceRow(r);
  return out + "</tbody></table></div>";
}

std::string renderDefinition(const RingTarget& t, const std::vector<RingStudyRow>& rows) {
  const auto n = static_cast<std::int64_t>(rows.size());
  // A percentage is shown only from 6 rows on. With 5 passes of 6 it is 500 / 6, rounded down to
  // 83.
  std::string difficulty = "unresolved: fewer than 6 observations";
  if (n >= 6) {
    std::int64_t passed = 0;
    for (const auto& r : rows) passed += r.ringRowPassed ? 1 : 0;
    difficulty = dec(percent(passed, n)) + "% observed success";
  }
  // Built as plain text with its line breaks, then escaped once when placed in the pre element.
  // Escaping a part here would escape it twice.
  const std::string block = "requested-outcome: " + t.ringTargetRequestedOutcome + "\nexpected-properties: " +
                            joinedItems(t.ringTargetExpected) + "\nforbidden-shortcuts: " +
                            fallback("none declared", joinedItems(t.ringTargetForbidden)) + "\nassessor: " +
                            t.ringTargetAssessor + "\nsimilarity-cluster: " + t.ringTargetSimilarityCluster +
                            "\n\nMODEL INPUT:\n" + t.ringTargetInput + "\n";
  return "<p><strong>" + html(t.ringTargetTitle) + "</strong> | family: " + html(t.ringTargetFamily) +
         " | language: " + html(t.ringTargetLanguage) + " | declared stage: " + html(t.ringTargetDeclaredTier) +
         "</p>\n<p class=\"note\">" + html(t.ringTargetTierBasis) + " | observed difficulty: " + difficulty +
         " | content hash: " + html(t.ringTargetContentHash) + "</p>\n<pre>" + html(block) + "</pre>\n";
}

std::vector<std::string> observedTargetIds(const std::vector<RingStudyRow>& rows) {
  std::vector<std::string> ids;
  // The keys are views into the rows' own strings, which avoids copies; they hold because the rows
  // outlive this map.
  std::unordered_map<std::string_view, bool> seen;
  for (const auto& r : rows)
    if (seen.emplace(r.ringRowTarget, true).second) ids.push_back(r.ringRowTarget);
  return ids;
}

std::string renderTargetStudy(const std::vector<RingStudyRow>& rows, const std::vector<RingTarget>& targets,
                              std::string_view targetId) {
  // Filters all rows for a single target. If none match, the section is still rendered, with empty
  // charts and an empty table.
  std::vector<RingStudyRow> targetRows;
  for (const auto& r : rows)
    if (r.ringRowTarget == targetId) targetRows.push_back(r);
  return studySection(targetRows, targets, targetId);
}

std::string renderRingStudyHtml(const std::vector<RingStudyRow>& rows, const std::vector<PolicySnapshot>& snapshots,
                                const std::vector<RingTarget>& targets) {
  // The rows of each target, gathered in one pass, in ledger order.
  std::vector<std::string> ids;
  // Grouping once saves the pass over all rows that renderTargetStudy would need for each target.
  std::unordered_map<std::string, std::vector<RingStudyRow>> byTarget;
  for (const auto& r : rows) {
    auto& group = byTarget[r.ringRowTarget];
    // An empty group marks the first row of a target, so the ids record the order of first
    // occurrence, which the map itself does not keep.
    if (group.empty()) ids.push_back(r.ringRowTarget);
    group.push_back(r);
  }
  std::string sections;
  for (const auto& id : ids) sections += studySection(byTarget[id], targets, id);
  // The order matters for valid markup: the header opens main, the last element closes it, and the
  // sections, catalogue and policies have to lie between them.
  return joinLinesEnded({std::string(kHead), "<title>Frobbits Ring Study</title>", std::string(kStyle),
                         std::string(kHeader),
                         "<div class=\"status\">" + dec(static_cast<std::int64_t>(rows.size())) +
                             " observations. Declared stages are authored curriculum labels, not calibrated "
                             "difficulty. Selection requires at least 3 samples and 80% success.</div>",
                         sections, renderCatalog(targets), renderPolicies(snapshots), "</main></body></html>"});
}

}  // namespace frobbits::academy::ring_html
