// SPDX-License-Identifier: LGPL-2.1-or-later
// quilvane.dll's export table as a Windows host sees it: names, ordinals,
// the module definition and the public header in agreement, and the
// standard calling convention.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "dll_host.h"
#include "export_names.h"

namespace quilvane::testing {
namespace {

std::string readText(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Name and ordinal of every export the module definition lists.
std::map<std::string, int> definedExports() {
    std::map<std::string, int> exports;
    std::string def = readText(QUILVANE_DEF);
    std::regex line(R"(^\s+(\w+)@\d+(?:\s*=\s*\w+@\d+)?\s+@(\d+)\s*$)", std::regex::multiline);
    for (std::sregex_iterator it(def.begin(), def.end(), line), end; it != end; ++it)
        exports[(*it)[1]] = std::stoi((*it)[2]);
    return exports;
}

class ExportTableWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        dll_ = ::LoadLibraryA(QUILVANE_DLL);
        ASSERT_NE(dll_, nullptr) << QUILVANE_DLL << " error " << ::GetLastError();
    }
    void TearDown() override {
        if (dll_) ::FreeLibrary(dll_);
    }
    FARPROC byName(const std::string& name) { return ::GetProcAddress(dll_, name.c_str()); }
    FARPROC byOrdinal(int ordinal) {
        return ::GetProcAddress(dll_, MAKEINTRESOURCEA(static_cast<WORD>(ordinal)));
    }
    HMODULE dll_ = nullptr;
};

TEST_F(ExportTableWindowsTest, EveryDefinedFunctionHasItsNameAndFinalOrdinal) {
    std::map<std::string, int> defined = definedExports();
    ASSERT_FALSE(defined.empty());
    int present = 0;
    for (int i = 0; i < 37; ++i) {
        for (const char* family : {"VEK_", "ZAL_"}) {
            std::string name = std::string(family) + kFunctionNames[i];
            int ordinal = i + 1 + (family[0] == 'Z' ? 37 : 0);
            bool listed = defined.count(name) > 0;
            if (listed) {
                EXPECT_EQ(defined[name], ordinal) << name;
            }
            FARPROC named = byName(name);
            FARPROC numbered = byOrdinal(ordinal);
            EXPECT_EQ(named != nullptr, listed) << name;
            EXPECT_EQ(named, numbered) << name << " @" << ordinal;
            present += named != nullptr;
        }
    }
    int highest = 74;
    for (const LaterFunction& later : kLaterFunctions) {
        for (const char* family : {"VEK_", "ZAL_"}) {
            std::string name = std::string(family) + later.name;
            int ordinal = later.ordinal + (family[0] == 'Z' ? 1 : 0);
            EXPECT_EQ(defined.count(name), 1u) << name;
            EXPECT_EQ(defined[name], ordinal) << name;
            EXPECT_NE(byName(name), nullptr) << name;
            EXPECT_EQ(byName(name), byOrdinal(ordinal)) << name << " @" << ordinal;
            present += byName(name) != nullptr;
            highest = std::max(highest, ordinal);
        }
    }
    EXPECT_EQ(present, static_cast<int>(defined.size()));
    // The ordinals no function holds stay free, nothing lies beyond the last
    // one, and there are no decorated duplicates.
    std::set<int> taken;
    for (const auto& [name, ordinal] : defined) taken.insert(ordinal);
    for (int ordinal = 75; ordinal <= highest + 1; ++ordinal) {
        if (!taken.count(ordinal)) {
            EXPECT_EQ(byOrdinal(ordinal), nullptr) << ordinal;
        }
    }
    EXPECT_EQ(byName("VEK_IniciaPorta@4"), nullptr);
    EXPECT_EQ(byName("_VEK_IniciaPorta@4"), nullptr);
}

TEST_F(ExportTableWindowsTest, HeaderDeclaresBothFamiliesInExportOrder) {
    std::string header = readText(QUILVANE_HEADER);
    std::regex prototype(R"(QUILVANE_CALL ((VEK|ZAL)_(\w+))\()");
    std::vector<std::string> vek;
    std::vector<std::string> zal;
    for (std::sregex_iterator it(header.begin(), header.end(), prototype), end; it != end; ++it)
        ((*it)[2] == "VEK" ? vek : zal).push_back((*it)[3]);
    std::vector<std::string> names(std::begin(kFunctionNames), std::end(kFunctionNames));
    for (const LaterFunction& later : kLaterFunctions) names.push_back(later.name);
    EXPECT_EQ(vek, names);
    EXPECT_EQ(zal, names);
}

TEST_F(ExportTableWindowsTest, HabilitarLogIsOneFunctionUnderTwoNames) {
    EXPECT_NE(byName("VEK_HabilitarLog"), nullptr);
    EXPECT_EQ(byName("ZAL_HabilitarLog"), byName("VEK_HabilitarLog"));
    EXPECT_EQ(byOrdinal(74), byOrdinal(37));
}

#if !defined(_WIN64)
// 32-bit Windows only: 64-bit Windows passes arguments in registers and has
// one calling convention, so there is no stdcall to measure.
// Calls fn with the arguments pushed by hand and returns how far the stack
// pointer moved across the call: 0 when the callee removed its arguments.
std::intptr_t stackChange(FARPROC fn, std::intptr_t argument, bool withArgument) {
    std::intptr_t change;
    std::intptr_t pushes = withArgument ? 1 : 0;
    asm volatile(
        "mov %%esp, %%esi\n\t"
        "test %[pushes], %[pushes]\n\t"
        "jz 1f\n\t"
        "push %[argument]\n\t"
        "1:\n\t"
        "call *%[fn]\n\t"
        "mov %%esp, %[change]\n\t"
        "sub %%esi, %[change]\n\t"
        "mov %%esi, %%esp\n\t"
        : [change] "=&a"(change), [pushes] "+c"(pushes)
        : [fn] "b"(fn), [argument] "D"(argument)
        : "esi", "edx", "memory", "cc");
    return change;
}

int __cdecl callerRemovesTheArgument(int value) { return value; }

TEST_F(ExportTableWindowsTest, FunctionsRemoveTheirOwnArguments) {
    // The measure itself: a cdecl function leaves its argument on the stack.
    EXPECT_EQ(stackChange(reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&callerRemovesTheArgument)), 7, true), -4);
    char version[16] = {};
    EXPECT_EQ(stackChange(byName("VEK_VersaoLib"), reinterpret_cast<std::intptr_t>(version), true), 0);
    EXPECT_STREQ(version, "01.00.00");
    EXPECT_EQ(stackChange(byName("ZAL_VersaoLib"), reinterpret_cast<std::intptr_t>(version), true), 0);
    EXPECT_EQ(stackChange(byName("VEK_ConfiguraTaxaSerial"), 19200, true), 0);
    EXPECT_EQ(stackChange(byName("ZAL_HabilitarLog"), 0, true), 0);
    EXPECT_EQ(stackChange(byName("VEK_FechaPorta"), 0, false), 0);
    EXPECT_EQ(stackChange(byName("ZAL_FechaPorta"), 0, false), 0);
}
#endif

TEST_F(ExportTableWindowsTest, ThroughTypedStdcallPointers) {
    auto versaoLib = asFunction<int(__stdcall*)(char*)>(byName("ZAL_VersaoLib"));
    auto imprimeTexto = asFunction<int(__stdcall*)(const char*)>(byName("VEK_ImprimeTexto"));
    char version[9] = {};
    EXPECT_EQ(versaoLib(version), 1);
    EXPECT_STREQ(version, "01.00.00");
    EXPECT_EQ(imprimeTexto("port never opened"), 0);
}

}  // namespace
}  // namespace quilvane::testing
