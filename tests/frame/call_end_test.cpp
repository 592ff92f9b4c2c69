// SPDX-License-Identifier: LGPL-2.1-or-later
// The end of the outermost exported call, where a device that gathers its
// writes (a printer queue) hands them on: once per outermost call, nested
// calls included, and a failure there makes a done call not done.
#include <gtest/gtest.h>

#include "library_fixture.h"
#include "quilvane.h"

namespace quilvane::testing {
namespace {

struct GatheringDevice : RecordingDevice {
    int ended = 0;
    std::size_t writesAtEnd = 0;
    int endResult = 0;
    int callEnded() override {
        ++ended;
        writesAtEnd = writes.size();
        return endResult;
    }
};

class CallEndTest : public LibraryTest {
  protected:
    GatheringDevice& gathering() {
        auto device = std::make_unique<GatheringDevice>();
        GatheringDevice& gathering = *device;
        libraryState().currentDevice = std::move(device);
        libraryState().portClosed = 0;
        return gathering;
    }
};

TEST_F(CallEndTest, OnceForACallThatCallsOthers) {
    GatheringDevice& device = gathering();
    // The tag text calls the barcode and cutter functions itself.
    ASSERT_EQ(VEK_ImprimeTextoTag("<b>x</b><ean8>1234567</ean8><gui></gui>"), 1);
    EXPECT_EQ(device.ended, 1);
    EXPECT_EQ(device.writesAtEnd, device.writes.size());  // after every write of the call
    EXPECT_EQ(VEK_ImprimeTexto("y"), 1);
    EXPECT_EQ(device.ended, 2);
}

TEST_F(CallEndTest, AFailureAtTheEndMakesTheCallNotDone) {
    GatheringDevice& device = gathering();
    device.endResult = 1;
    VEK_HabilitarLog(1);
    EXPECT_EQ(ZAL_ImprimeTexto("lost"), 0);
    std::vector<std::string> expected = {"Funcao: ZAL_ImprimeTexto, Parametro(s) lost",
                                         "Funcao: ZAL_ImprimeTexto, Retorno: 0"};
    EXPECT_EQ(logRecords(), expected);
    // Results other than done stay as they are.
    libraryState().portClosed = 1;
    EXPECT_EQ(VEK_ImprimeTexto("gated"), 0);
}

}  // namespace
}  // namespace quilvane::testing
