// SPDX-License-Identifier: LGPL-2.1-or-later
// The frame every exported function runs in: the entry record, the port gate,
// the work, the result record. Exported functions state only their work:
//
//   QUILVANE_EXPORT(ImprimeTexto, (const char* text), (text)) {
//       return callFrame(kExportName, Gate::Port, [&] { ... }, "%s", text);
//   }
#pragma once

#include <cstddef>
#include <string>
#include <tuple>
#include <type_traits>

#include "frame/call_log.h"
#include "frame/library_state.h"
#include "frame/printers.h"
#include "quilvane.h"

namespace quilvane {

// What a call needs before its work runs: nothing, an open port gate, or
// (for the functions that make, select and free printers) no printer held
// at all, so that they never wait for a printer's call.
enum class Gate { None, Port, Printers };

// The parameter text, built with one of the library's own formats; host
// texts are only ever arguments.
std::string formatParameters(const char* format, ...) __attribute__((format(printf, 1, 2)));

// "Funcao: <name>[, Parametro(s) <parameters>]" and the line end LF CR.
std::string entryLine(const char* name, const std::string* parameters);

// What a work returns when it may end by handing over to another exported
// function, whose own result record then stands for the call's.
struct WorkResult {
    int value;
    bool alreadyLogged;
};

inline WorkResult handedOver(int value) {
    return {value, true};
}
inline WorkResult ownResult(int value) {
    return {value, false};
}

namespace detail {
// The end of the outermost call: a device that gathers writes (a printer
// queue) hands them on; a failure there makes a done call not done.
inline int endOfCall(int result, bool alreadyLogged) {
    DeviceInterfaceCOM* device = libraryState().currentDevice.get();
    if (device && device->callEnded() != 0 && result == 1 && !alreadyLogged) return 0;
    return result;
}
inline const char* loggable(const char* text) {
    return text ? text : "";
}
inline int loggable(int value) {
    return value;
}
}  // namespace detail

// Runs an exported function's work in the frame. Without a format the entry
// line has no parameter text. Nothing unwinds into the host: a call whose
// work could not finish reports "not done".
template <typename Work, typename... Args>
int callFrame(const char* name, Gate gate, Work&& work, const char* format = nullptr,
              Args... args) noexcept {
    detail::CallScope scope(gate != Gate::Printers);
    try {
        if (logEnabled()) {
            if constexpr (sizeof...(Args) > 0) {
                std::string parameters = formatParameters(format, detail::loggable(args)...);
                logWrite(entryLine(name, &parameters));
            } else {
                (void)format;
                logWrite(entryLine(name, nullptr));
            }
        }
    } catch (...) {
    }
    int result = 0;
    bool alreadyLogged = false;
    try {
        if (!scope.ready()) {
            result = 0;
        } else if (gate != Gate::Port || !libraryState().portClosed) {
            if constexpr (std::is_same_v<decltype(work()), WorkResult>) {
                WorkResult outcome = work();
                result = outcome.value;
                alreadyLogged = outcome.alreadyLogged;
            } else {
                result = work();
            }
        }
    } catch (...) {
        result = 0;
    }
    try {
        if (scope.outermost() && scope.ready() && gate != Gate::Printers)
            result = detail::endOfCall(result, alreadyLogged);
    } catch (...) {
        result = 0;
    }
    if (alreadyLogged) return result;
    try {
        return logReturn(name, result);
    } catch (...) {
        return result;
    }
}

// The twin of an export that shows the VEK_ function's result unchanged.
template <typename... Arguments>
int sameResult(int result, Arguments...) {
    return result;
}

// The length of a zero-terminated text of at most limit characters.
std::size_t boundedLength(const char* text, std::size_t limit);

}  // namespace quilvane

// Defines an exported VEK_ function and its ZAL_ twin. The body that follows
// is the VEK_ function's work, which sees its logged name as kExportName
// ("ZAL_" and the name, for both families). The twin returns
// Twin(VEK_ result, arguments...): a twin that shows the result as the VEK_
// function leaves it passes quilvane::sameResult.
#define QUILVANE_EXPORT_TWIN(Name, Parameters, Arguments, Twin)                               \
    namespace {                                                                               \
    struct Export##Name {                                                                     \
        static constexpr const char* kExportName = "ZAL_" #Name;                              \
        static int body Parameters;                                                           \
    };                                                                                        \
    }                                                                                         \
    extern "C" QUILVANE_API int QUILVANE_CALL VEK_##Name Parameters {                         \
        return Export##Name::body Arguments;                                                  \
    }                                                                                         \
    extern "C" QUILVANE_API int QUILVANE_CALL ZAL_##Name Parameters {                         \
        int result = VEK_##Name Arguments;                                                    \
        return std::apply([result](auto... arguments) { return Twin(result, arguments...); }, \
                          std::make_tuple Arguments);                                         \
    }                                                                                         \
    int Export##Name::body Parameters

// The usual export: the ZAL_ twin only calls the VEK_ function.
#define QUILVANE_EXPORT(Name, Parameters, Arguments) \
    QUILVANE_EXPORT_TWIN(Name, Parameters, Arguments, ::quilvane::sameResult)
