// SPDX-License-Identifier: LGPL-2.1-or-later
// quilvane.dll's export table as a Windows host sees it: names, ordinals,
// the module definition and the public header in agreement, and the
// standard calling convention.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "dll_host.h"
#include "export_names.h"
#include "file_text.h"

namespace quilvane::testing {
namespace {

// Name and ordinal of every export the module definition lists.
std::map<std::string, int> definedExports() {
    std::map<std::string, int> exports;
    std::string def = readFile(QUILVANE_DEF);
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

// Every exported name with its ordinal, in the order of the header.
std::vector<std::pair<std::string, int>> expectedExports() {
    std::vector<std::pair<std::string, int>> exports;
    for (const char* family : {"VEK_", "ZAL_"})
        for (int i = 0; i < 37; ++i)
            exports.emplace_back(std::string(family) + kFunctionNames[i],
                                 i + 1 + (family[0] == 'Z' ? 37 : 0));
    for (const LaterFunction& later : kLaterFunctions) {
        exports.emplace_back(std::string("VEK_") + later.name, later.ordinal);
        exports.emplace_back(std::string("ZAL_") + later.name, later.ordinal + 1);
    }
    return exports;
}

TEST_F(ExportTableWindowsTest, EveryDefinedFunctionHasItsNameAndFinalOrdinal) {
    std::map<std::string, int> defined = definedExports();
    ASSERT_FALSE(defined.empty());
    int present = 0;
    for (const auto& [name, ordinal] : expectedExports()) {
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
    int highest = 74;
    for (const LaterFunction& later : kLaterFunctions) {
        EXPECT_EQ(defined.count(std::string("VEK_") + later.name), 1u) << later.name;
        EXPECT_EQ(defined.count(std::string("ZAL_") + later.name), 1u) << later.name;
        highest = std::max(highest, later.ordinal + 1);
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
    EXPECT_EQ(byName("VEK_DefineOpcao@8"), nullptr);
}

TEST_F(ExportTableWindowsTest, HeaderDeclaresBothFamiliesInExportOrder) {
    std::string header = readFile(QUILVANE_HEADER);
    std::regex prototype(R"(QUILVANE_CALL ((VEK|ZAL)_\w+)\()");
    std::vector<std::string> declared;
    for (std::sregex_iterator it(header.begin(), header.end(), prototype), end; it != end; ++it)
        declared.push_back((*it)[1]);
    std::vector<std::pair<std::string, int>> expected = expectedExports();
    ASSERT_EQ(declared.size(), expected.size());
    for (std::size_t i = 0; i < declared.size(); ++i) EXPECT_EQ(declared[i], expected[i].first);
}

TEST_F(ExportTableWindowsTest, HabilitarLogIsOneFunctionUnderTwoNames) {
    EXPECT_NE(byName("VEK_HabilitarLog"), nullptr);
    EXPECT_EQ(byName("ZAL_HabilitarLog"), byName("VEK_HabilitarLog"));
    EXPECT_EQ(byOrdinal(74), byOrdinal(37));
}

#if !defined(_WIN64)
// 32-bit Windows only: 64-bit Windows passes arguments in registers and has
// one calling convention, so there is no stdcall to measure.
// Calls fn with the argument pushed by hand `count` times and returns how far
// the stack pointer moved across the call: 0 when the callee removed its
// arguments.
std::intptr_t stackChange(FARPROC fn, std::intptr_t argument, int count) {
    std::intptr_t change;
    std::intptr_t pushes = count;
    asm volatile(
        "mov %%esp, %%esi\n\t"
        "test %[pushes], %[pushes]\n\t"
        "jz 2f\n\t"
        "1:\n\t"
        "push %[argument]\n\t"
        "dec %[pushes]\n\t"
        "jnz 1b\n\t"
        "2:\n\t"
        "call *%[fn]\n\t"
        "mov %%esp, %[change]\n\t"
        "sub %%esi, %[change]\n\t"
        "mov %%esi, %%esp\n\t"
        : [change] "=&a"(change), [pushes] "+c"(pushes)
        : [fn] "b"(fn), [argument] "D"(argument)
        : "esi", "edx", "memory", "cc");
    return change;
}

int __cdecl callerRemovesTheArgument(int value) {
    return value;
}

TEST_F(ExportTableWindowsTest, FunctionsRemoveTheirOwnArguments) {
    // The measure itself: a cdecl function leaves its argument on the stack.
    EXPECT_EQ(stackChange(reinterpret_cast<FARPROC>(
                              reinterpret_cast<void (*)()>(&callerRemovesTheArgument)),
                          7, 1),
              -4);
    char version[16] = {};
    EXPECT_EQ(stackChange(byName("VEK_VersaoLib"), reinterpret_cast<std::intptr_t>(version), 1), 0);
    EXPECT_STREQ(version, "01.00.00");
    EXPECT_EQ(stackChange(byName("ZAL_VersaoLib"), reinterpret_cast<std::intptr_t>(version), 1), 0);
    EXPECT_EQ(stackChange(byName("VEK_ConfiguraTaxaSerial"), 19200, 1), 0);
    EXPECT_EQ(stackChange(byName("ZAL_HabilitarLog"), 0, 1), 0);
    EXPECT_EQ(stackChange(byName("VEK_FechaPorta"), 0, 0), 0);
    // Two null texts, refused; both come off the stack.
    EXPECT_EQ(stackChange(byName("VEK_DefineOpcao"), 0, 2), 0);
    EXPECT_EQ(stackChange(byName("ZAL_DefineOpcao"), 0, 2), 0);
    EXPECT_EQ(stackChange(byName("ZAL_FechaPorta"), 0, 0), 0);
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
