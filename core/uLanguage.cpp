#include "core/uLanguage.h"

#include <algorithm>

#include "core/uContext.h"
#include "core/uErrorLog.h"
#include "core/uOptions.h"
#include "core/uPaths.h"
#include "core/uUtils.h"

namespace selv {


namespace {


bool StartsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

}  // namespace

uint8_t LangIndexOf(const std::string& code) {
  if (code == "Eng") return 0;
  if (code == "Rus") return 1;
  if (code == "Ger") return 2;
  return 0;
}

TLang& LoadLanguageTable() {
  TOwned<TLang>& owner = CoreSession().LangTable;
  owner.reset();
  owner = MakeOwned<TLang>();
  return *owner;
}

TLang::TLang() : TCurrent<TLang>(Lang, this), Texts(kLangTextCount) {
  ReadLangCode();
  ReadLang();
}

TLang::~TLang() = default;

void TLang::ReadLangCode() {
  std::string path = TextsDir + "\\Language.txt";
  std::vector<std::string> lines;
  if (!FileExists(path) || !ReadTextLines(path, lines)) {
    // Without a language file the game starts in English instead of failing.
    if (!ReadRefused(path)) LogAndTell("uLanguage.ReadLangCode: Language file doesn't exists \"" + path + "\"");
    LangCode = "Eng";
  } else {
    LangCode = lines.empty() ? std::string() : lines[0];
  }
  LangIndex = LangIndexOf(LangCode);
}

void TLang::ReadLang() {
  Keys.clear();
  std::string path = TextsDir + "\\TextResourses.txt";
  std::vector<std::string> lines;
  if (!FileExists(path) || !ReadTextLines(path, lines)) {
    if (!ReadRefused(path)) LogAndTell("uLanguage.ReadLang: Language file doesn't exists \"" + path + "\"");
    return;
  }
  ParseTable(lines);
  if (EndsInsideEntry) LogLine("uLanguage.ReadLang: The table ends inside an entry \"" + path + "\"");
  if (Keys.empty())
    LogLine("uLanguage.ReadLang: No texts for language \"" + LangCode + "\" of \"" + TextsDir + "\\Language.txt\" in \"" +
            path + "\"");
}

void TLang::AddEntry(const std::string& key, const std::string& text) {
  // Entries past the table's capacity are ignored.
  if (Keys.size() >= Texts.size()) return;
  int32_t slot = static_cast<int32_t>(Keys.size());
  Texts[slot] = text;
  Keys.push_back({key, slot});
}

void TLang::ParseTable(const std::vector<std::string>& lines) {
  Keys.clear();
  EndsInsideEntry = false;
  const std::string head = LangCode + ":";
  const size_t n = lines.size();
  size_t i = 0;
  while (i < n) {
    const std::string& line = lines[i++];
    if (line.size() < 3 || IsCommentLine(line) || !StartsWith(line, "$$>")) continue;
    std::string key = line.substr(3);

    // Find this entry's line for the language. The search ends with the entry: at "$$<",
    // or at the header of the next entry (which is then read as that entry), or at the file's end.
    bool found = false;
    while (i < n) {
      const std::string& l = lines[i];
      if (l.substr(0, 4) == head) {
        found = true;
        break;
      }
      if (l == "$$<") {
        ++i;
        break;
      }
      if (StartsWith(l, "$$>")) break;
      ++i;
    }
    if (!found) continue;  // no text in this language: no entry

    std::string text;
    for (;;) {
      std::string cur = lines[i++];
      if (!cur.empty()) {
        if (StartsWith(cur, head)) cur.erase(0, head.size());
        cur = TrimSpaces(cur);
        cur = cur.size() < 2 ? std::string() : cur.substr(1, cur.size() - 2);
        text += cur;
        text += '\n';
      }
      if (i >= n) {
        EndsInsideEntry = true;
        break;
      }
      const std::string& next = lines[i];
      if (next == "$$<" || (next.size() >= 4 && next[3] == ':')) {
        ++i;  // the ending line belongs to no text
        break;
      }
    }
    if (!text.empty()) text.pop_back();
    AddEntry(key, text);
  }
  // Stable, so that of equal keys the first in the file is found.
  std::stable_sort(Keys.begin(), Keys.end(),
                   [](const TKeyItem& a, const TKeyItem& b) { return CompareAsciiNoCase(a.Key, b.Key) < 0; });
}

void TLang::GetText(const std::string& key, std::string& text) const {
  auto it = std::lower_bound(Keys.begin(), Keys.end(), key,
                             [](const TKeyItem& a, const std::string& k) { return CompareAsciiNoCase(a.Key, k) < 0; });
  if (it != Keys.end() && CompareAsciiNoCase(it->Key, key) == 0) text = Texts[it->Slot];
}

void GetText(const std::string& key, std::string& text) {
  if (Lang) Lang->GetText(key, text);
}

}  // namespace selv
