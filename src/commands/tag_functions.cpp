// Tagged text.
#include <memory>
#include <utility>

#include "commands/tag_interpreter.h"
#include "frame/call_frame.h"

namespace quilvane {
namespace {

// Stands in front of the current device for one call and notes whether any
// write failed, the interpreter's own or those of the functions its tags
// call, which reach the printer through the same current device.
class WriteWatch : public DeviceInterfaceCOM {
public:
    explicit WriteWatch(std::unique_ptr<DeviceInterfaceCOM> device) : device_(std::move(device)) {}
    int configure(const char* settings) override { return device_->configure(settings); }
    int open(const char* name) override { return device_->open(name); }
    int writeByte(int b) override { return note(device_->writeByte(b)); }
    int write(const unsigned char* bytes, int count) override {
        return note(device_->write(bytes, count));
    }
    int close() override { return device_->close(); }
    int read(unsigned char* buffer, int count) override { return device_->read(buffer, count); }
    int kind() override { return device_->kind(); }

    bool failed() const { return failed_; }
    std::unique_ptr<DeviceInterfaceCOM> release() { return std::move(device_); }

private:
    int note(int result) {
        if (result != 0) failed_ = true;
        return result;
    }
    std::unique_ptr<DeviceInterfaceCOM> device_;
    bool failed_ = false;
};

// Puts the watch in place and always gives the device back.
class WatchedDevice {
public:
    explicit WatchedDevice(LibraryState& state) : state_(state) {
        auto watch = std::make_unique<WriteWatch>(std::move(state.currentDevice));
        watch_ = watch.get();
        state.currentDevice = std::move(watch);
    }
    ~WatchedDevice() { state_.currentDevice = watch_->release(); }
    bool failed() const { return watch_->failed(); }

private:
    LibraryState& state_;
    WriteWatch* watch_;
};

int printTaggedText(const char* text) {
    LibraryState& state = libraryState();
    WatchedDevice watched(state);
    TagInterpreter interpreter(state);
    interpreter.run(text ? text : "");
    return watched.failed() ? 0 : 1;
}

}  // namespace
}  // namespace quilvane

using namespace quilvane;

QUILVANE_EXPORT(ImprimeTextoTag, (const char* taggedText), (taggedText)) {
    return callFrame("ZAL_ImprimeTextoTag", Gate::Port, [&] { return printTaggedText(taggedText); },
                     "%s", taggedText);
}
