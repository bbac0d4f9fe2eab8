// The shell's open of the download address under Wine, recorded in place of ShellExecuteExA:
// COM is initialised on the calling thread, and the shell is asked to finish handing the
// address on before it returns (the program ends right after) and to show no error box.
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/win32/win32_internal.h"

namespace {

struct OpenCall {
  ULONG mask;
  std::string verb;
  std::string file;
  bool fileNull;
  std::string parameters;
  int show;
  bool comInitialised;
};
std::vector<OpenCall> g_opens;

BOOL WINAPI recordOpen(SHELLEXECUTEINFOA* info) {
  APTTYPE type;
  APTTYPEQUALIFIER qualifier;
  const bool com = CoGetApartmentType(&type, &qualifier) == S_OK;
  g_opens.push_back({info->fMask, info->lpVerb ? info->lpVerb : "",
                     info->lpFile ? info->lpFile : "", info->lpFile == nullptr,
                     info->lpParameters ? info->lpParameters : "", info->nShow, com});
  return TRUE;
}

TEST(ShellOpen, OpensTheAddressSynchronouslyWithCom) {
  systemCallHooks().shellExecuteEx = recordOpen;
  platform::shellOpen("http://127.0.0.1:9/download");
  platform::shellOpen("");
  systemCallHooks().shellExecuteEx = nullptr;

  ASSERT_EQ(g_opens.size(), 2u);
  const OpenCall& open = g_opens[0];
  EXPECT_EQ(open.mask & (SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI),
            static_cast<ULONG>(SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI));
  EXPECT_EQ(open.verb, "open");
  EXPECT_EQ(open.file, "http://127.0.0.1:9/download");
  EXPECT_EQ(open.parameters, "");
  EXPECT_EQ(open.show, SW_SHOWNORMAL);
  EXPECT_TRUE(open.comInitialised);
  EXPECT_TRUE(g_opens[1].fileNull);  // an empty text goes as a null pointer
}

}  // namespace
