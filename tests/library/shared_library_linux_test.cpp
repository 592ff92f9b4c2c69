// SPDX-License-Identifier: LGPL-2.1-or-later
// The shared library as a host sees it: loaded with dlopen, so its own load
// and unload steps run, talking to the virtual printer on a pseudo-terminal.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "file_text.h"
#include "test_printer.h"

namespace {

using TextFunction = int (*)(const char*);
using BufferFunction = int (*)(char*);
using VoidFunction = int (*)();

class SharedLibraryLinuxTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/quilvane-host-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        directory_ = pattern;
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(directory_);
    }
    void TearDown() override {
        if (library_) ::dlclose(library_);
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(directory_);
    }
    void load() {
        library_ = ::dlopen(QUILVANE_SHARED_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library_, nullptr) << ::dlerror();
    }
    void unload() {
        ASSERT_EQ(::dlclose(library_), 0);
        library_ = nullptr;
    }
    template <typename F>
    F function(const char* name) {
        void* symbol = ::dlsym(library_, name);
        EXPECT_NE(symbol, nullptr) << name;
        return reinterpret_cast<F>(symbol);
    }
    std::string log() {
        std::string all;
        for (const auto& entry : std::filesystem::directory_iterator(".")) {
            if (entry.path().extension() != ".log") continue;
            all += quilvane::testing::readFile(entry.path());
        }
        return all;
    }

    std::string directory_;
    std::filesystem::path previous_;
    void* library_ = nullptr;
};

TEST_F(SharedLibraryLinuxTest, HostOpensAWidePrinterPrintsAndEveryCallIsLogged) {
    std::ofstream(directory_ + "/config.ini") << "GeraArqLog = 1\r\n";
    quilvane::testing::TestPrinter printer;
    quilvane::testing::PtyTransport pty(printer, directory_ + "/ttyPRINTER");
    load();

    ASSERT_EQ(function<TextFunction>("VEK_IniciaPorta")(pty.portName().c_str()), 1);
    char model[64] = {};
    EXPECT_EQ(function<BufferFunction>("VEK_LeModelo")(model), 1);
    EXPECT_STREQ(model, "_GP-80300");
    char zalModel[64] = {};
    EXPECT_EQ(function<BufferFunction>("ZAL_LeModelo")(zalModel), 1);
    EXPECT_STREQ(zalModel, "Halvo-90");
    EXPECT_EQ(function<TextFunction>("ZAL_ImprimeTexto")("Linha 1\n"), 1);
    EXPECT_TRUE(printer.waitForText("Linha 1\n", 10000));
    unload();  // closes the port as the host would, and logs it

    std::string text = log();
    for (const char* record :
         {"Funcao: ZAL_IniciaPorta, Parametro(s) ", "Funcao: ZAL_IniciaPorta, Retorno: 1\r\n\r",
          "Funcao: ZAL_ImprimeTexto, Parametro(s) Linha 1\r\n\r\n\r",
          "Funcao: ZAL_ImprimeTexto, Retorno: 1\r\n\r", "Funcao: ZAL_FechaPorta\r\n\r",
          "Funcao: ZAL_FechaPorta, Retorno: 1\r\n\r"})
        EXPECT_NE(text.find(record), std::string::npos) << record << "\n" << text;
}

TEST_F(SharedLibraryLinuxTest, WithoutConfigurationNothingIsLoggedAndTheGateIsShut) {
    load();
    EXPECT_EQ(function<TextFunction>("VEK_ImprimeTexto")("x"), 0);
    EXPECT_EQ(function<VoidFunction>("VEK_FechaPorta")(), 1);
    EXPECT_EQ(function<int (*)(int)>("ZAL_HabilitarLog"),
              function<int (*)(int)>("VEK_HabilitarLog"));
    unload();
    EXPECT_EQ(log(), "");
}

// Threads of a host that make printers and end without freeing them: the
// unload closes each printer's port as the host would, its records naming
// the printer, and leaves nothing behind (the sanitizer build checks).
TEST_F(SharedLibraryLinuxTest, TheUnloadClosesThePrintersOfThreadsThatEnded) {
    std::ofstream(directory_ + "/config.ini") << "GeraArqLog = 1\r\n";
    quilvane::testing::TestPrinter printers[2];
    quilvane::testing::PtyTransport first(printers[0], directory_ + "/ttyFIRST");
    quilvane::testing::PtyTransport second(printers[1], directory_ + "/ttySECOND");
    const std::string ports[2] = {first.portName(), second.portName()};
    load();
    auto create = function<VoidFunction>("VEK_CriaImpressora");
    auto select = function<int (*)(int)>("VEK_SelecionaImpressora");
    auto open = function<TextFunction>("VEK_IniciaPorta");
    auto print = function<TextFunction>("VEK_ImprimeTexto");
    int numbers[2] = {};
    std::vector<std::thread> threads;
    for (int i = 0; i < 2; ++i) {
        threads.emplace_back([&, i] {
            numbers[i] = create();
            EXPECT_EQ(select(numbers[i]), 1);
            EXPECT_EQ(open(ports[i].c_str()), 1);
            EXPECT_EQ(print(i == 0 ? "primeira\n" : "segunda\n"), 1);
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_TRUE(printers[0].waitForText("primeira\n", 10000));
    EXPECT_TRUE(printers[1].waitForText("segunda\n", 10000));
    unload();

    std::string text = log();
    for (int number : numbers) {
        std::string record =
            "[Impressora " + std::to_string(number) + "] Funcao: ZAL_FechaPorta, Retorno: 1\r\n\r";
        EXPECT_NE(text.find(record), std::string::npos) << record << "\n" << text;
    }
    // The default printer's port was never opened: it is not closed, and
    // each of the two entry records is a printer's.
    std::size_t entries = 0;
    for (std::size_t at = text.find("Funcao: ZAL_FechaPorta\r\n\r"); at != std::string::npos;
         at = text.find("Funcao: ZAL_FechaPorta\r\n\r", at + 1))
        ++entries;
    EXPECT_EQ(entries, 2u);
}

}  // namespace
