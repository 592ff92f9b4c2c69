// SPDX-License-Identifier: LGPL-2.1-or-later
#include "port_list.h"

#include <iostream>
#include <string>
#include <vector>

namespace quilvane::cli {

int listPorts(Session& session) {
    auto list = QUILVANE_FUNCTION(session, ListaPortas);
    // A CUPS server that does not answer is given up as a network printer's
    // open is (builds without options give it up after their own time).
    if (Symbol define = session.library().find(session.functionName("DefineOpcao").c_str())) {
        std::string milliseconds = std::to_string(session.connectTimeout());
        reinterpret_cast<decltype(&VEK_DefineOpcao)>(define)("TempoConexao", milliseconds.c_str());
    }
    // A list that does not fit is asked for again with more room; no
    // machine has a list of megabytes.
    constexpr std::size_t kMostBytes = 16u << 20;
    std::vector<char> buffer(4096);
    while (list(buffer.data(), static_cast<int>(buffer.size())) != 1) {
        if (buffer.size() >= kMostBytes)
            return fail("ports", session.functionName("ListaPortas") + " gave no list");
        buffer.assign(buffer.size() * 4, '\0');
    }
    std::string text(buffer.data());
    if (text.empty()) {
        std::cerr << "quilvane ports: no port found; connect the printer and switch it on, and "
                     "check that its driver is installed"
                  << std::endl;
        return 0;
    }
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        printResult(text.substr(start, end - start));
        start = end + 1;
    }
    return 0;
}

}  // namespace quilvane::cli
