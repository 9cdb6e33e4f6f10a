#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/workspace.h"

// The desktop services behind switching to another input source: the list of input sources and
// their properties, system-wide selection, the key-focus process and its text-services port, and
// the short focus pulse that makes an input method engage in the application in front.
namespace tolva::sim {

// Property values as the system spells them.
inline constexpr std::string_view kKeyboardInputSourceCategory = "TISCategoryKeyboardInputSource";
inline constexpr std::string_view kPaletteInputSourceCategory = "TISCategoryPaletteInputSource";
inline constexpr std::string_view kKeyboardLayoutType = "TISTypeKeyboardLayout";
inline constexpr std::string_view kKeyboardInputMethodType = "TISTypeKeyboardInputMethodModeEnabled";
inline constexpr std::string_view kKeyboardInputModeType = "TISTypeKeyboardInputMode";

// The text-services protocol of a process: its port, the message that selects an input source,
// the request's one key and the reply's error key.
inline constexpr std::string_view kTextServicesPortName = "com.apple.tsm.portname";
inline constexpr std::int32_t kSelectInputSourceMessageId = 7;
inline constexpr std::string_view kSelectedInputSourceKey = "tsmInputSourceSelectedInpSrcKey";
inline constexpr std::string_view kReplyErrorKey = "tsmInputModeReplyToServerErrorKey";

using ProcessId = std::int32_t;

// What is read from one input source. Every property may be missing.
struct InputSourceDescriptor {
    std::uint64_t handle = 0;             // the platform's own reference; handed back unread
    std::optional<std::string> category;  // compared with kKeyboardInputSourceCategory
    std::optional<bool> selectCapable;
    std::optional<std::string> id;
    // Language codes; absent when the property is missing or is not a list of texts.
    std::optional<std::vector<std::string>> languages;
    std::optional<std::string> type;  // kKeyboardLayoutType for a plain layout

    bool operator==(const InputSourceDescriptor&) const = default;
};

struct ProcessSerialNumber {
    std::uint32_t high = 0;
    std::uint32_t low = 0;
    bool operator==(const ProcessSerialNumber&) const = default;
};

// Answers of the two private functions that find the key-focus process; status 0 is success.
struct KeyFocusProcessAnswer {
    std::int32_t status = 0;
    ProcessSerialNumber process;
};
struct ProcessIdAnswer {
    std::int32_t status = 0;
    ProcessId pid = -1;
};

// The form of an input source that another process's text services accept; passed on unread.
using FlattenedInputSource = std::vector<std::uint8_t>;

// A request to a process's text-services port. The body is a property-list dictionary holding the
// one entry entryKey -> entryValue, serialized as XML.
struct TextServicesRequest {
    ProcessId pid = 0;
    std::string portName;
    std::int32_t messageId = 0;
    std::string entryKey;
    FlattenedInputSource entryValue;
    double sendTimeoutSeconds = 0.0;
    double receiveTimeoutSeconds = 0.0;
};

// The optional reply body, already parsed.
struct TextServicesReply {
    enum class Body {
        none,        // no reply data
        unreadable,  // data that is not a property list, or not a dictionary with text keys
        dictionary,
    };
    Body body = Body::none;
    // The dictionary's entries: the value when it is an integer, nothing for any other kind.
    std::map<std::string, std::optional<std::int64_t>> entries;
};

struct TextServicesExchange {
    enum class Stage {
        notSerialized,  // the request body could not be serialized
        noPort,         // the process's port could not be opened
        sent,           // the send was attempted; see sendStatus
    };
    Stage stage = Stage::sent;
    std::int32_t sendStatus = 0;  // 0 on success; non-zero for a send or receive time-out and other errors
    TextServicesReply reply;      // meaningful only when sent with status 0
};

// The invisible window that briefly takes the key focus. It is created once and kept.
struct EngageWindowStyle {
    double x = -2000.0;
    double y = -2000.0;
    double width = 3.0;
    double height = 3.0;
    double alpha = 0.01;               // not opaque, clear background, transparent titled bar
    int level = 3;                     // floating
    unsigned collectionBehavior = 73;  // joins all spaces, transient, ignored by window cycling
    bool operator==(const EngageWindowStyle&) const = default;
};

class InputSourceService {
public:
    virtual ~InputSourceService() = default;

    // --- Input sources
    // The enabled input sources in the system's order; nothing when the system gives no list.
    virtual std::optional<std::vector<InputSourceDescriptor>> enabledInputSources() = 0;
    virtual std::optional<InputSourceDescriptor> currentKeyboardInputSource() = 0;
    // Makes the source current for the whole login session.
    virtual void selectInputSource(const InputSourceDescriptor& source) = 0;

    // --- The key-focus process (private functions looked up by name at run time)
    virtual bool hasKeyFocusFunctions() = 0;
    virtual KeyFocusProcessAnswer keyFocusProcess() = 0;
    virtual ProcessIdAnswer processId(const ProcessSerialNumber& process) = 0;

    // --- The focused process's text services (private functions looked up by name at run time)
    virtual bool hasTextServicesFunctions() = 0;
    // Nothing when flattening fails or produces nothing.
    virtual std::optional<FlattenedInputSource> flattenInputSource(const InputSourceDescriptor& source) = 0;
    // Serializes the request, opens the process's port and sends it, waiting for the reply within
    // the request's time-outs. Blocks for at most the sum of both time-outs.
    virtual TextServicesExchange sendTextServicesRequest(const TextServicesRequest& request) = 0;

    // --- Focus pulse
    virtual bool isTerminated(const RunningApplication& application) = 0;
    // Brings the application to the front, taking the focus from whichever application has it.
    virtual void activate(const RunningApplication& application) = 0;
    // Brings this application to the front.
    virtual void activateThisApplication() = 0;
    virtual bool hasEngageWindow() = 0;
    virtual void createEngageWindow(const EngageWindowStyle& style) = 0;
    // Makes the window key and brings it to the front.
    virtual void showEngageWindow() = 0;
    virtual void orderOutEngageWindow() = 0;

protected:
    InputSourceService() = default;
    InputSourceService(const InputSourceService&) = default;
    InputSourceService& operator=(const InputSourceService&) = default;
};

}  // namespace tolva::sim
