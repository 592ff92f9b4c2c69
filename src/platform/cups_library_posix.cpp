// SPDX-License-Identifier: LGPL-2.1-or-later
#include "platform/cups_library_posix.h"

#include <dlfcn.h>

namespace quilvane::platform {
namespace {

template <typename Function>
bool bind(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(::dlsym(library, name));
    return function != nullptr;
}

}  // namespace

const CupsLibrary& cupsLibrary() {
    static const CupsLibrary functions = [] {
        CupsLibrary c;
        void* library = ::dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!library) return c;
        c.loaded = bind(library, "cupsServer", c.server) && bind(library, "ippPort", c.port) &&
                   bind(library, "cupsEncryption", c.encryption) &&
                   bind(library, "cupsUser", c.user) && bind(library, "httpConnect2", c.connect) &&
                   bind(library, "httpReconnect2", c.reconnect) &&
                   bind(library, "httpSetTimeout", c.setTimeout) &&
                   bind(library, "httpClose", c.close) &&
                   bind(library, "httpAssembleURIf", c.assembleUri) &&
                   bind(library, "ippNewRequest", c.newRequest) &&
                   bind(library, "ippAddString", c.addString) &&
                   bind(library, "ippFindAttribute", c.findAttribute) &&
                   bind(library, "ippFindNextAttribute", c.findNextAttribute) &&
                   bind(library, "ippGetInteger", c.getInteger) &&
                   bind(library, "ippGetString", c.getString) &&
                   bind(library, "ippDelete", c.deleteMessage) &&
                   bind(library, "cupsDoRequest", c.doRequest) &&
                   bind(library, "cupsLastError", c.lastError) &&
                   bind(library, "cupsStartDocument", c.startDocument) &&
                   bind(library, "cupsWriteRequestData", c.writeRequestData) &&
                   bind(library, "cupsFinishDocument", c.finishDocument) &&
                   bind(library, "cupsCancelJob2", c.cancelJob);
        return c;
    }();
    return functions;
}

}  // namespace quilvane::platform
