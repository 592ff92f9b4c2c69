// SPDX-License-Identifier: LGPL-2.1-or-later
// Tagged text.
#include "commands/tag_interpreter.h"
#include "frame/call_frame.h"

namespace quilvane {
namespace {

int printTaggedText(const char* text) {
    TagInterpreter interpreter(libraryState());
    interpreter.run(text ? text : "");
    return interpreter.writeFailed || interpreter.barcodeDropped ? 0 : 1;
}

}  // namespace
}  // namespace quilvane

using namespace quilvane;

QUILVANE_EXPORT(ImprimeTextoTag, (const char* taggedText), (taggedText)) {
    return callFrame(
        kExportName, Gate::Port, [&] { return printTaggedText(taggedText); }, "%s", taggedText);
}
