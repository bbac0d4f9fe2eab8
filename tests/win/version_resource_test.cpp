// The built Vantrel.exe as Explorer sees it: its version resource (read with
// GetFileVersionInfo, printed the way Properties > Details shows it) carries the program's own
// version, and its manifest asks for what the program needs on a real desk.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/program.h"

namespace {

// Vantrel.exe of the same build: one directory above this test program.
std::wstring builtProgram(const wchar_t* name = L"Vantrel.exe") {
  wchar_t module[MAX_PATH * 4];
  DWORD length = GetModuleFileNameW(nullptr, module, MAX_PATH * 4);
  std::wstring path(module, length);
  // Two cuts drop the file name and then its directory, e.g. "C:\b\tests\t.exe" gives "C:\b" and
  // then "C:\b\Vantrel.exe".
  for (int up = 0; up < 2; ++up) path = path.substr(0, path.rfind(L'\\'));
  return path + L"\\" + name;
}

std::string utf8(const std::wstring& wide) {
  // WideCharToMultiByte fails on a zero length, so an empty input returns here.
  if (wide.empty()) return std::string();
  // The first call only measures, the second fills; the explicit length means no terminating null
  // is counted or written.
  int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr,
                                 0, nullptr, nullptr);
  std::string text(size, '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), size,
                      nullptr, nullptr);
  return text;
}

// "1.0" -> {1, 0, 0, 0}: the four numbers of a version resource.
std::vector<unsigned> versionNumbers(const std::string& text) {
  std::vector<unsigned> numbers;
  std::istringstream parts(text);
  std::string part;
  while (std::getline(parts, part, '.')) numbers.push_back(std::stoul(part));
  // Pads to four with zeros, e.g. {1, 0} becomes {1, 0, 0, 0}; std::stoul throws on an empty or
  // non-numeric part such as the middle of "1..2".
  numbers.resize(4, 0);
  return numbers;
}

class BuiltProgram : public testing::Test {
 protected:
  // Reads the resource once for every test of the suite; any failure leaves versionInfo_ empty,
  // which the test asserts on first.
  static void SetUpTestSuite() {
    const std::wstring path = builtProgram();
    DWORD ignored = 0;
    // A size of zero means the file is missing or has no version resource.
    DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    if (size == 0) return;
    versionInfo_.resize(size);
    if (!GetFileVersionInfoW(path.c_str(), 0, size, versionInfo_.data())) versionInfo_.clear();
  }
  static void TearDownTestSuite() { versionInfo_.clear(); }

  static std::wstring text(const wchar_t* name) {
    // The string table of language 0804 and code page 04B0 (1200, UTF-16), the one translation the
    // test expects.
    std::wstring key = std::wstring(L"\\StringFileInfo\\080404B0\\") + name;
    void* value = nullptr;
    UINT length = 0;
    // A missing key gives an empty text, so a comparison fails instead of reading a null pointer.
    if (!VerQueryValueW(versionInfo_.data(), key.c_str(), &value, &length) || length == 0)
      return std::wstring();
    std::wstring result(static_cast<const wchar_t*>(value), length);
    while (!result.empty() && result.back() == L'\0') result.pop_back();
    return result;
  }

  // Filled by SetUpTestSuite and shared by every test of the suite.
  static std::vector<char> versionInfo_;
};
std::vector<char> BuiltProgram::versionInfo_;

TEST_F(BuiltProgram, VersionResourceCarriesTheProgramsVersion) {
  ASSERT_FALSE(versionInfo_.empty()) << "no version resource in " << utf8(builtProgram());

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT fixedLength = 0;
  ASSERT_TRUE(VerQueryValueW(versionInfo_.data(), L"\\", reinterpret_cast<void**>(&fixed),
                             &fixedLength));
  // Every VS_FIXEDFILEINFO starts with this signature, so a mismatch means the root block is not
  // one.
  ASSERT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  const std::vector<unsigned> expected = versionNumbers(kProgramVersion);
  const std::vector<unsigned> file = {HIWORD(fixed->dwFileVersionMS), LOWORD(fixed->dwFileVersionMS),
                                      HIWORD(fixed->dwFileVersionLS), LOWORD(fixed->dwFileVersionLS)};
  const std::vector<unsigned> product = {
      HIWORD(fixed->dwProductVersionMS), LOWORD(fixed->dwProductVersionMS),
      HIWORD(fixed->dwProductVersionLS), LOWORD(fixed->dwProductVersionLS)};
  EXPECT_EQ(file, expected);
  EXPECT_EQ(product, expected);
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

  // One translation: Simplified Chinese, UTF-16 texts.
  struct Translation {
    WORD language, codePage;
  }* translation = nullptr;
  UINT translationLength = 0;
  ASSERT_TRUE(VerQueryValueW(versionInfo_.data(), L"\\VarFileInfo\\Translation",
                             reinterpret_cast<void**>(&translation), &translationLength));
  // The translation table is an array of these pairs, so a length of exactly one pair means one
  // translation; two would give 8 bytes.
  ASSERT_EQ(translationLength, sizeof(Translation));
  EXPECT_EQ(translation->language, 0x0804);
  EXPECT_EQ(translation->codePage, 1200);

  const std::string version = kProgramVersion;
  // The texts are UTF-16 and kProgramVersion is narrow, so they are compared as UTF-8.
  EXPECT_EQ(utf8(text(L"FileVersion")), version);
  EXPECT_EQ(utf8(text(L"ProductVersion")), version);
  EXPECT_EQ(text(L"ProductName"), L"Vantrel");
  EXPECT_EQ(text(L"OriginalFilename"), L"Vantrel.exe");
  EXPECT_EQ(text(L"InternalName"), L"Vantrel");
  EXPECT_FALSE(text(L"LegalCopyright").empty());
  // The description is Chinese: it holds letters of the CJK block, read back as UTF-16.
  const std::wstring description = text(L"FileDescription");
  bool chinese = false;
  // One letter in the CJK Unified Ideographs block is enough.
  for (wchar_t c : description) chinese = chinese || (c >= 0x4E00 && c <= 0x9FFF);
  EXPECT_TRUE(chinese) << utf8(description);

  // What Explorer's Properties > Details shows, for the record.
  wchar_t languageName[64] = L"";
  // The language's display name, as Explorer prints it beside the language id.
  VerLanguageNameW(translation->language, languageName, 64);
  // Output only; nothing printed here is asserted.
  std::printf(
      "Vantrel.exe, Properties > Details:\n"
      "  File description   %s\n"
      "  Type               Application\n"
      "  File version       %u.%u.%u.%u\n"
      "  Product name       %s\n"
      "  Product version    %s\n"
      "  Copyright          %s\n"
      "  Original filename  %s\n"
      "  Language           %s (0x%04X, code page %u)\n"
      "  (program's own version: %s)\n",
      utf8(description).c_str(), file[0], file[1], file[2], file[3],
      utf8(text(L"ProductName")).c_str(), utf8(text(L"ProductVersion")).c_str(),
      utf8(text(L"LegalCopyright")).c_str(), utf8(text(L"OriginalFilename")).c_str(),
      utf8(languageName).c_str(), translation->language, translation->codePage,
      kProgramVersion);
}

// The manifest Windows reads at process creation (resource 1 of type RT_MANIFEST), without its
// comments.
std::string builtManifest(const std::wstring& program = builtProgram()) {
  // Mapping as a data file and image resource reads resources without running the program's code
  // or resolving its imports.
  HMODULE image = LoadLibraryExW(program.c_str(), nullptr,
                                 LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (!image) return std::string();
  std::string manifest;
  // Type 24 is RT_MANIFEST; id 1 is the manifest the loader applies when it creates the process.
  HRSRC resource = FindResourceW(image, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
  if (HGLOBAL loaded = resource ? LoadResource(image, resource) : nullptr) {
    const char* bytes = static_cast<const char*>(LockResource(loaded));
    // The resource is not null-terminated, so its size bounds the copy, which must be made before
    // FreeLibrary unmaps it.
    manifest.assign(bytes, SizeofResource(image, resource));
  }
  FreeLibrary(image);
  // Each pass removes the first comment left; one without "-->" removes everything to the end.
  for (std::size_t open; (open = manifest.find("<!--")) != std::string::npos;) {
    std::size_t close = manifest.find("-->", open);
    manifest.erase(open, close == std::string::npos ? std::string::npos : close + 3 - open);
  }
  return manifest;
}

// The manifest as an element tree, each element with its namespace as XML resolves it (an
// element without a prefix takes the nearest xmlns above it): Windows ignores an element in
// the wrong namespace or the wrong place, so the checks follow the path the loader reads.
struct Element {
  std::string ns, name, text;
  std::map<std::string, std::string> attributes;
  std::vector<Element> children;
};

class ManifestParser {
 public:
  // Keeps a reference, so the text must outlive the parser.
  explicit ManifestParser(const std::string& xml) : xml_(xml) {}
  // False when the text is no single well-formed root element.
  bool parse(Element& root) {
    skipProlog();
    // After the root element only whitespace may remain.
    return element(root, "", {}) && (skipSpace(), at_ == xml_.size());
  }

 private:
  void skipSpace() {
    while (at_ < xml_.size() && std::isspace(static_cast<unsigned char>(xml_[at_]))) ++at_;
  }
  void skipProlog() {
    skipSpace();
    if (xml_.compare(at_, 5, "<?xml") == 0) {
      const std::size_t end = xml_.find("?>", at_);
      // An unclosed declaration moves to the end, so the root element then fails to parse.
      at_ = end == std::string::npos ? xml_.size() : end + 2;
    }
    skipSpace();
  }
  // Reads up to whitespace, '>', '/' or '=', so it can return an empty name.
  std::string name() {
    const std::size_t start = at_;
    while (at_ < xml_.size() && !std::isspace(static_cast<unsigned char>(xml_[at_])) &&
           xml_[at_] != '>' && xml_[at_] != '/' && xml_[at_] != '=')
      ++at_;
    return xml_.substr(start, at_ - start);
  }
  // The namespace state comes by value: declarations on an element reach it and its descendants
  // but never its siblings or parent.
  bool element(Element& out, std::string defaultNs, std::map<std::string, std::string> prefixes) {
    if (at_ >= xml_.size() || xml_[at_] != '<') return false;
    ++at_;
    const std::string qualified = name();
    std::map<std::string, std::string> attributes;
    for (;;) {
      skipSpace();
      if (at_ >= xml_.size()) return false;
      if (xml_[at_] == '>' || xml_.compare(at_, 2, "/>") == 0) break;
      const std::string attribute = name();
      skipSpace();
      // The check past '=' keeps the quote read below inside the text.
      if (at_ + 1 >= xml_.size() || xml_[at_] != '=') return false;
      ++at_;
      skipSpace();
      const char quote = xml_[at_];
      const std::size_t end = xml_.find(quote, at_ + 1);
      if ((quote != '"' && quote != '\'') || end == std::string::npos) return false;
      // A repeated attribute makes the text not well-formed.
      if (attributes.count(attribute)) return false;
      attributes[attribute] = xml_.substr(at_ + 1, end - at_ - 1);
      at_ = end + 1;
    }
    // Declarations are applied only after every attribute is read, so their order on the tag does
    // not matter; they never appear among out.attributes.
    for (const auto& [key, value] : attributes) {
      if (key == "xmlns") defaultNs = value;
      else if (key.rfind("xmlns:", 0) == 0) prefixes[key.substr(6)] = value;
      else out.attributes[key] = value;
    }
    const std::size_t colon = qualified.find(':');
    if (colon == std::string::npos) {
      out.ns = defaultNs;
      out.name = qualified;
    } else {
      // A prefix must be declared on this element or an ancestor, otherwise the parse fails.
      const auto prefix = prefixes.find(qualified.substr(0, colon));
      if (prefix == prefixes.end()) return false;
      out.ns = prefix->second;
      out.name = qualified.substr(colon + 1);
    }
    if (xml_.compare(at_, 2, "/>") == 0) {
      at_ += 2;
      return true;
    }
    ++at_;  // '>'
    for (;;) {
      const std::size_t next = xml_.find('<', at_);
      if (next == std::string::npos) return false;
      // Text between tags, whitespace included, is collected as is, with no entity decoding.
      out.text += xml_.substr(at_, next - at_);
      at_ = next;
      if (xml_.compare(at_, 2, "</") == 0) {
        at_ += 2;
        // The closing tag must repeat the opening name, prefix included.
        if (name() != qualified) return false;
        skipSpace();
        if (at_ >= xml_.size() || xml_[at_] != '>') return false;
        ++at_;
        return true;
      }
      // Each child is parsed with this element's namespaces, recursively, until the matching
      // closing tag.
      out.children.emplace_back();
      if (!element(out.children.back(), defaultNs, prefixes)) return false;
    }
  }

  const std::string& xml_;
  std::size_t at_ = 0;
};

constexpr char kAsmV1[] = "urn:schemas-microsoft-com:asm.v1";
constexpr char kAsmV3[] = "urn:schemas-microsoft-com:asm.v3";
constexpr char kCompatibility[] = "urn:schemas-microsoft-com:compatibility.v1";
constexpr char kWindowsSettings2017[] = "http://schemas.microsoft.com/SMI/2017/WindowsSettings";

// One level of a path: a child must match both namespace and local name.
struct Step {
  const char* ns;
  const char* name;
};

// Every element at the end of the path below from (namespace and name at each step).
std::vector<const Element*> elementsAt(const Element& from, const std::vector<Step>& path,
                                       std::size_t depth = 0) {
  // With the whole path consumed, this element itself is a match.
  if (depth == path.size()) return {&from};
  std::vector<const Element*> found;
  for (const Element& child : from.children) {
    if (child.ns != path[depth].ns || child.name != path[depth].name) continue;
    // Collects every match in document order, e.g. four supportedOS elements under one application
    // give four entries.
    for (const Element* e : elementsAt(child, path, depth + 1)) found.push_back(e);
  }
  return found;
}

// Matches a part of a name, not a whole one, in element and attribute names of the whole tree, so
// "dpiAware" also finds "dpiAwareness".
bool anyElementNamed(const Element& from, const std::string& part) {
  if (from.name.find(part) != std::string::npos) return true;
  for (const Element& child : from.children)
    if (anyElementNamed(child, part)) return true;
  for (const auto& attribute : from.attributes)
    if (attribute.first.find(part) != std::string::npos) return true;
  return false;
}

TEST(BuiltManifest, AsksForWhatTheProgramNeeds) {
  const std::string manifest = builtManifest();
  ASSERT_FALSE(manifest.empty()) << "no manifest in " << utf8(builtProgram());
  Element root;
  ASSERT_TRUE(ManifestParser(manifest).parse(root)) << "not well-formed:\n" << manifest;
  ASSERT_EQ(root.ns, kAsmV1);
  ASSERT_EQ(root.name, "assembly");
  EXPECT_EQ(root.attributes["manifestVersion"], "1.0");

  std::string quad = kProgramVersion;
  for (std::size_t dots = std::count(quad.begin(), quad.end(), '.'); dots < 3; ++dots)
    quad += ".0";
  const auto identity = elementsAt(root, {{kAsmV1, "assemblyIdentity"}});
  ASSERT_EQ(identity.size(), 1u) << manifest;
  // at throws when the attribute is missing, which gtest reports as a failure of this test.
  EXPECT_EQ(identity[0]->attributes.at("name"), "Vantrel");
  EXPECT_EQ(identity[0]->attributes.at("version"), quad);

  // No UAC file virtualization.
  const auto level = elementsAt(root, {{kAsmV3, "trustInfo"}, {kAsmV3, "security"},
                                       {kAsmV3, "requestedPrivileges"},
                                       {kAsmV3, "requestedExecutionLevel"}});
  ASSERT_EQ(level.size(), 1u) << manifest;
  // Compares the whole attribute map, so any extra attribute fails as well.
  EXPECT_EQ(level[0]->attributes, (std::map<std::string, std::string>{
                                      {"level", "asInvoker"}, {"uiAccess", "false"}}));

  // Windows 7, 8, 8.1 and 10/11.
  std::vector<std::string> systems;
  for (const Element* os : elementsAt(root, {{kCompatibility, "compatibility"},
                                             {kCompatibility, "application"},
                                             {kCompatibility, "supportedOS"}}))
    systems.push_back(os->attributes.count("Id") ? os->attributes.at("Id") : "");
  EXPECT_EQ(systems, (std::vector<std::string>{"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",
                                               "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",
                                               "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",
                                               "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"}));

  const auto controls = elementsAt(root, {{kAsmV1, "dependency"}, {kAsmV1, "dependentAssembly"},
                                          {kAsmV1, "assemblyIdentity"}});
  ASSERT_EQ(controls.size(), 1u) << manifest;
  EXPECT_EQ(controls[0]->attributes.at("name"), "Microsoft.Windows.Common-Controls");
  EXPECT_EQ(controls[0]->attributes.at("version"), "6.0.0.0");
  EXPECT_EQ(controls[0]->attributes.at("publicKeyToken"), "6595b64144ccf1df");

  const auto gdiScaling = elementsAt(root, {{kAsmV3, "application"}, {kAsmV3, "windowsSettings"},
                                            {kWindowsSettings2017, "gdiScaling"}});
  ASSERT_EQ(gdiScaling.size(), 1u) << manifest;
  // The text must be exactly "true"; surrounding whitespace would fail.
  EXPECT_EQ(gdiScaling[0]->text, "true");
  // The process stays DPI-unaware: the main window keeps its pixel layout.
  EXPECT_FALSE(anyElementNamed(root, "dpiAware")) << manifest;
  // The raw text also catches the word in element text or any namespace, which the name search
  // above does not read.
  EXPECT_EQ(manifest.find("dpiAware"), std::string::npos) << manifest;
}

// The desk check is built the same way: the same manifest but for its name, and the program's
// version in its version resource.
TEST(BuiltManifest, TheDeskCheckIsBuiltLikeTheProgram) {
  std::string check = builtManifest(builtProgram(L"VantrelCheck.exe"));
  // "VantrelCheck" has 12 letters; every occurrence is replaced so the two manifests can differ
  // only in this name.
  for (std::size_t at; (at = check.find("VantrelCheck")) != std::string::npos;)
    check.replace(at, 12, "Vantrel");
  EXPECT_EQ(check, builtManifest());
  DWORD ignored = 0;
  const std::wstring path = builtProgram(L"VantrelCheck.exe");
  // The vector takes the reported size; zero means no version resource, which the next assertion
  // rejects.
  std::vector<char> info(GetFileVersionInfoSizeW(path.c_str(), &ignored));
  ASSERT_FALSE(info.empty());
  ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, static_cast<DWORD>(info.size()), info.data()));
  void* value = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\StringFileInfo\\080404B0\\FileVersion", &value,
                             &length));
  // The string value ends in a null, which bounds the std::wstring built from the pointer.
  EXPECT_EQ(utf8(static_cast<const wchar_t*>(value)), kProgramVersion);
}

}  // namespace
