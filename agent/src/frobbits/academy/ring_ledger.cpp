/*
 * Stores ring study rows in a tab-separated ledger and policies in one snapshot file per hash. A
 * recorded row is cleaned once, then goes through a retried attempt that prepares the folder,
 * migrates an old header, stamps the row and appends it. Reading turns lines back into rows and
 * gives those of the older thirteen-field layout a derived mode. Snapshot names are a reversible
 * encoding of the hash unless it is too long, and an existing snapshot is compared, not
 * overwritten. The one piece of state shared between calls is the replaceable sleeper used between
 * attempts.
 */
#include "frobbits/academy/ring_ledger.hpp"

#include <filesystem>
#include <stdexcept>
#include <thread>

#include "corvane/core/clock.hpp"
#include "corvane/core/files.hpp"
#include "corvane/core/intlex.hpp"
#include "corvane/core/text.hpp"
#include "frobbit/pallex_client.hpp"
#include "frobbits/workflow/store/codec.hpp"

namespace frobbits::academy {

namespace fs = std::filesystem;
namespace files = corvane::files;
namespace codec = frobbits::workflow::store;
using corvane::fail;
using corvane::Result;

namespace {

// Twenty attempts have at most nineteen pauses between them, so a ledger that keeps failing costs
// about 1.9 seconds of waiting before the error is returned.
constexpr std::int64_t kLedgerAttempts = 20;
// With ".txt" a name of 230 bytes becomes 234, which leaves 21 of the 255 for what the temporary
// name adds.
constexpr std::size_t kPlainNameLimit = 230;
constexpr std::size_t kShortenedFront = 180;
constexpr std::chrono::milliseconds kLedgerPause{100};

// The reference lets setLedgerRetrySleeper replace the function in place. No lock guards the slot,
// so swap it while no ledger write is running.
LedgerRetrySleeper& sleeperSlot() {
  static LedgerRetrySleeper sleeper = [](std::chrono::milliseconds pause) { std::this_thread::sleep_for(pause); };
  return sleeper;
}

// The migration compares this with a first line already cut before its line feed, so the header's
// own line feed has to go.
std::string_view headerLine() { return ringStudyHeader.substr(0, ringStudyHeader.size() - 1); }

// The text as one ledger field: the line has no escaping, so a TAB, CR or LF would split it.
std::string cleanField(const std::string& field) { return codec::workflowField(field); }

// Works on a copy, so the caller's row keeps its original texts. The list names each text field of
// the row; a new text field must be added here or its TABs would reach the ledger.
RingStudyRow cleanRow(RingStudyRow row) {
  for (auto* field : {&row.ringRowStudy, &row.ringRowAgent, &row.ringRowTarget, &row.ringRowPolicy,
                      &row.ringRowMode, &row.ringRowEvidenceHash, &row.ringRowStamp})
    *field = cleanField(*field);
  return row;
}

// "%" and "~" are left out on purpose: they are themselves encoded as "%25" and "%7E", which keeps
// decoding unambiguous and reserves a bare "~" for shortened names.
bool plainNameByte(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
         c == '-';
}

Result<std::string> rootEntry(std::string_view name) {
  auto root = frobbit::frobbitsEvaluationRootPath();
  if (!root) return fail(root.error());
  return (fs::path(root.value()) / name).string();
}

// One attempt of the append: folder, header (new or migrated), stamp, row.
Result<void> writeRow(const std::string& path, const RingStudyRow& row) {
  if (auto made = files::ensureDirectory(fs::path(path).parent_path()); !made) return made;
  auto present = files::regularFileOrMissing(path);
  if (!present) return fail(present.error());
  // The size is asked only for a file that exists, because this form of file_size throws on a
  // missing one. An empty file skips the migration, since the append below writes its header.
  if (present.value() && fs::file_size(path) > 0)
    if (auto migrated = migrateRingStudyHeader(path); !migrated) return migrated;
  // Each attempt stamps a fresh copy, so the stored time belongs to the attempt that succeeded and
  // not to the first try.
  RingStudyRow stamped = row;
  stamped.ringRowStamp = corvane::clock::nowStamp();
  return files::lockedAppend(path, renderRingStudyRow(stamped), ringStudyHeader, files::HeaderRule::MissingOrEmpty);
}

}  // namespace

// --- one line ---

std::string renderRingStudyRow(const RingStudyRow& r) {
  const auto n = [](std::int64_t v) { return std::to_string(v); };
  // The order must match ringStudyHeader and the positions read by parseFields, and the flag must
  // be spelled as parseFields expects. Nothing is cleaned here; recordRingStudyRow does that
  // beforehand.
  return codec::joinOn('\t', {r.ringRowStudy, r.ringRowAgent, r.ringRowTarget, r.ringRowPolicy, n(r.ringRowDepth),
                              n(r.ringRowIterationMax), n(r.ringRowRepetition), n(r.ringRowProviderCalls),
                              n(r.ringRowAssessorCalls), n(r.ringRowScore), r.ringRowPassed ? "True" : "False",
                              r.ringRowMode, r.ringRowEvidenceHash, r.ringRowStamp}) +
         "\n";
}

std::vector<std::string> splitTabs(std::string_view line) { return codec::splitOn('\t', line); }

// For "- 5" the rest after the sign is two characters but one once trimmed, so the sizes differ
// and nothing is returned; for "-5" both are one and the lexer reads it.
std::optional<std::int64_t> readInt(std::string_view text) {
  const auto body = corvane::trimStartView(text);
  // The lexer's decimal mode lets blanks follow the minus sign; a ledger number never has them.
  if (body.starts_with('-') && corvane::trimStartView(body.substr(1)).size() != body.size() - 1) return std::nullopt;
  return corvane::intlex::readInteger(body, corvane::intlex::IntMode::Decimal);
}

// The raw text " 0" reads as the number 0 but is not the text "0", so such a row counts as
// assessed.
std::string legacyMode(std::string_view target, std::string_view assessorCallsText) {
  const bool drill = target.starts_with("drill-hs-");
  const bool unassessed = assessorCallsText == "0";
  if (drill) return unassessed ? "legacy-signals-only" : "signals+soft-haskell";
  return unassessed ? "structured-signals" : "soft-assessed";
}

std::optional<RingStudyRow> parseFields(const std::vector<std::string>& f) {
  if (f.size() != 14) return std::nullopt;
  std::int64_t numbers[6];
  // Fields 4 to 9 are the six integers, depth through score; one that does not read rejects the
  // whole line.
  for (std::size_t i = 0; i < 6; ++i) {
    const auto value = readInt(f[4 + i]);
    if (!value) return std::nullopt;
    numbers[i] = *value;
  }
  if (f[10] != "True" && f[10] != "False") return std::nullopt;
  // Values are matched to members by position, so reordering equal-typed members of RingStudyRow
  // would swap columns without a compile error.
  return RingStudyRow{f[0],       f[1],       f[2],       f[3],         numbers[0], numbers[1], numbers[2],
                      numbers[3], numbers[4], numbers[5], f[10] == "True", f[11],   f[12],      f[13]};
}

std::optional<RingStudyRow> parseRingStudyRow(std::string_view line) {
  auto f = splitTabs(line);
  if ((f.size() != 14 && f.size() != 13) || f[0] == "study") return std::nullopt;
  // The mode belongs right after the passed flag at 10, so the evidence hash moves from 11 to 12
  // and the stamp from 12 to 13. Target and assessor calls, at 2 and 8, lie before the insertion.
  if (f.size() == 13) f.insert(f.begin() + 11, legacyMode(f[2], f[8]));
  return parseFields(f);
}

// --- the ledger file ---

Result<std::string> ringStudyLedgerPath() { return rootEntry(ringStudyFile); }

Result<std::vector<RingStudyRow>> readRingStudyRows() {
  auto path = ringStudyLedgerPath();
  if (!path) return fail(path.error());
  std::vector<RingStudyRow> rows;
  if (!files::pathExists(path.value())) return rows;
  const std::string text = codec::readStrict(path.value());
  // A line that does not parse, the header included, is skipped without an error, so the result
  // can hold fewer rows than the file has lines.
  for (const auto line : corvane::lineFeedLines(text))
    if (auto row = parseRingStudyRow(line)) rows.push_back(std::move(*row));
  return rows;
}

Result<void> migrateRingStudyHeader(const std::string& path) {
  return files::lockedUpdate(path, [](std::string& contents) -> Result<void> {
    if (contents.empty()) return corvane::success();
    const auto end = contents.find('\n');
    // Without a line feed the position is npos, and the whole contents count as the first line.
    const std::string_view first = std::string_view(contents).substr(0, end);
    if (first == headerLine()) return corvane::success();
    std::string rewritten(ringStudyHeader);
    // A first line that is itself a row (a file begun by hand) stays as a row: only a header
    // line is replaced.
    if (parseRingStudyRow(first)) rewritten.append(first).push_back('\n');
    // Older thirteen-field rows are carried over unchanged below the new header; parseRingStudyRow
    // still reads them. When the line feed was the last byte, end + 1 equals the size and nothing
    // is added.
    if (end != std::string::npos) rewritten.append(contents, end + 1);
    // A last line cut short gets its line feed, so it stays apart from what is appended next.
    if (!rewritten.ends_with('\n')) rewritten.push_back('\n');
    contents = std::move(rewritten);
    return corvane::success();
  });
}

// Pass a callable function: the retry loop calls it without a test, and an empty std::function
// throws when called.
LedgerRetrySleeper setLedgerRetrySleeper(LedgerRetrySleeper sleeper) {
  auto previous = std::move(sleeperSlot());
  sleeperSlot() = std::move(sleeper);
  return previous;
}

Result<void> retryLedgerWrite(std::int64_t attempts, const std::function<Result<void>()>& action) {
  for (std::int64_t left = attempts;; --left) {
    auto result = action();
    // With 3 attempts the action runs at left 3, 2 and 1 and pauses twice; with 0 or fewer it
    // still runs once and returns.
    if (result || left <= 1) return result;
    sleeperSlot()(kLedgerPause);
  }
}

Result<void> recordRingStudyRow(const RingStudyRow& row) {
  auto path = ringStudyLedgerPath();
  if (!path) return fail(path.error());
  // Cleaning happens once, outside the loop. A failure to find the root is returned above without
  // a retry and without the ledger prefix.
  const RingStudyRow clean = cleanRow(row);
  auto written = retryLedgerWrite(kLedgerAttempts, [&] { return writeRow(path.value(), clean); });
  if (!written) return fail("ring study ledger write failed: " + written.error());
  return corvane::success();
}

// --- policy snapshots ---

Result<std::string> ringPolicyDirectoryPath() { return rootEntry("ring-policies"); }

std::string policySnapshotFileName(std::string_view policyHash) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string name;
  for (const char ch : policyHash) {
    // A plain char may be signed, and a byte above 127 would then give a negative index into kHex.
    // As an example "/" is 0x2F, so "a/b" becomes "a%2Fb.txt".
    const auto c = static_cast<unsigned char>(ch);
    if (plainNameByte(c)) {
      name.push_back(ch);
    } else {
      name.push_back('%');
      name.push_back(kHex[c >> 4]);
      name.push_back(kHex[c & 15]);
    }
  }
  // The name, its ".txt" and the writer's temporary name beside it must fit one file name
  // (255 bytes): a longer one keeps its front and ends in "~" and the digest of the whole hash.
  // "~" is never written by the encoding, so a shortened name never equals a plain one.
  if (name.size() > kPlainNameLimit) {
    // The loop below moves the cut back by up to two bytes so that it never splits an escape: with
    // "%" at index 178 it goes from 180 to 178.
    std::size_t cut = kShortenedFront;
    while (cut > 0 && (name[cut - 1] == '%' || (cut > 1 && name[cut - 2] == '%'))) --cut;
    // The digest covers the unencoded hash in full, so long hashes with the same first 180 encoded
    // bytes still get different names.
    name = name.substr(0, cut) + "~" + codec::contentDigest(policyHash);
  }
  return name + ".txt";
}

std::optional<std::string> policyHashFromFileName(std::string_view fileName) {
  if (!fileName.ends_with(".txt")) return std::nullopt;
  const std::string_view stem = fileName.substr(0, fileName.size() - 4);
  std::string hash;
  for (std::size_t i = 0; i < stem.size(); ++i) {
    if (stem[i] != '%') {
      hash.push_back(stem[i]);
      continue;
    }
    // An escape needs two characters after "%"; when the name ends sooner, the stem is returned
    // undecoded, dropping what was decoded so far.
    if (i + 2 >= stem.size()) return std::string(stem);
    const int high = corvane::intlex::digitValue(stem[i + 1], 16);
    const int low = corvane::intlex::digitValue(stem[i + 2], 16);
    if (high < 0 || low < 0) return std::string(stem);
    // "2F" gives 2 * 16 + 15 = 47, the byte for "/". The step of 2 plus the loop's own moves past
    // the whole escape.
    hash.push_back(static_cast<char>(high * 16 + low));
    i += 2;
  }
  return hash;
}

// Two readers depend on this layout: readPolicySnapshots looks for the tag and hash line, and
// recordRingPolicy compares whole texts, so a changed layout makes stored snapshots look like
// collisions.
std::string ringPolicySnapshotText(std::string_view policyHash, std::string_view agentName,
                                   std::string_view policyText) {
  std::string text(ringPolicyTag);
  text += "\npolicy-hash: ";
  text += policyHash;
  text += "\nagent: ";
  text += agentName;
  text += "\n";
  text += policyText;
  text += "\n";
  return text;
}

Result<std::string> recordRingPolicy(std::string_view policyHash, std::string_view agentName,
                                     std::string_view policyText) {
  auto dir = ringPolicyDirectoryPath();
  if (!dir) return fail(dir.error());
  // File errors from here on are thrown, while a missing root and a collision come back as failed
  // results; callers have to expect both.
  if (auto made = files::ensureDirectory(dir.value()); !made) throw std::runtime_error(made.error());
  const std::string path = (fs::path(dir.value()) / policySnapshotFileName(policyHash)).string();
  const std::string text = ringPolicySnapshotText(policyHash, agentName, policyText);
  auto created = files::createFileAtomic(path, text);
  if (!created) throw std::runtime_error(created.error());
  // True means this call created the file. Otherwise one was already there, and its whole text,
  // agent line included, must equal the new one.
  if (created.value()) return path;
  auto stored = files::readFile(path);
  if (!stored) throw std::runtime_error(stored.error());
  if (stored.value() != text) return fail("policy hash collision: " + std::string(policyHash));
  return path;
}

}  // namespace frobbits::academy
