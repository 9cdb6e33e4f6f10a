#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/input_source.h"
#include "sim/input_source_service.h"
#include "sim/sim_desktop.h"

namespace tolva::sim {

// Input sources, the key-focus process and window activation of a simulated desktop. Selecting a
// source also sets the kind the desktop's input-source probe reports; activations go through the
// desktop's workspace. Every selection, request, window step and activation is appended to
// events(), one line each:
//   "request <id> pid=<pid> -> accepted" | "-> rejected code=<n>" | "-> timed out" | "-> no port"
//   "select focused <id> pid=<pid>"   the focused process switched itself
//   "select system <id>"              system-wide selection
//   "window create", "window front", "window out", "activate self",
//   "activate <bundle id or ?> pid=<pid>"
class SimInputSources final : public InputSourceService {
public:
    // How the focused process answers a select request on its text-services port.
    enum class Answer {
        silent,    // switches and sends no reply data
        accept,    // switches and replies with error code 0
        reject,    // replies with errorCode
        garbage,   // switches and replies with data that is no property list
        noCode,    // switches and replies with a dictionary without the error key
        textCode,  // switches and replies with the error key holding a text, not an integer
        timeout,   // never replies in time
        noPort,    // has no text-services port
    };
    struct FocusedProcess {
        std::optional<ProcessId> pid;  // absent: the front application's process
        Answer answer = Answer::silent;
        std::int64_t errorCode = -1;  // sent by a rejecting process
        double replySeconds = 0.0;    // a reply later than the request's receive time-out is lost
    };

    enum class Via { focusedProcess, systemWide };
    struct Selection {
        std::string id;
        Via via = Via::systemWide;
        bool operator==(const Selection&) const = default;
    };

    // The failures the real services can show, all off by default.
    struct Faults {
        bool noSourceList = false;  // the system gives no list at all
        bool keyFocusFunctionsMissing = false;
        bool textServicesFunctionsMissing = false;
        std::int32_t keyFocusStatus = 0;   // non-zero: the key-focus query fails
        std::int32_t processIdStatus = 0;  // non-zero: the process id query fails
        bool flatteningFails = false;
        bool serializationFails = false;
    };

    // CFMessagePort send statuses.
    static constexpr std::int32_t kSendTimeout = -1;
    static constexpr std::int32_t kReceiveTimeout = -2;
    // What the key-focus query answers with no focused process (procNotFound).
    static constexpr std::int32_t kNoProcess = -600;

    // `desktop` must outlive this.
    explicit SimInputSources(SimDesktop& desktop) : desktop_(desktop) {}

    // --- Set-up
    // Adds an enabled source at the end of the list; its handle is assigned here and returned.
    std::uint64_t addSource(InputSourceDescriptor source);
    void clearSources();
    // Makes the source with this id current without recording a selection; false when unknown.
    bool setCurrentSource(const std::string& id);
    // The process that has the key focus; by default the front application's, answering silently.
    void setFocusedProcess(std::optional<FocusedProcess> process) { focused_ = process; }
    const std::optional<FocusedProcess>& focusedProcess() const { return focused_; }
    // The application with this process id has quit.
    void quit(ProcessId pid) { quit_.push_back(pid); }
    Faults faults;

    // --- Observation
    const std::vector<std::string>& events() const { return events_; }
    const std::vector<Selection>& selections() const { return selections_; }
    const std::vector<TextServicesRequest>& requests() const { return requests_; }
    const std::vector<InputSourceDescriptor>& sources() const { return sources_; }
    bool engageWindowVisible() const { return windowVisible_; }
    std::optional<EngageWindowStyle> engageWindowStyle() const { return windowStyle_; }
    void clearEvents();

    // The kind a desktop reports while this source is current.
    static InputSourceKind kindOf(const InputSourceDescriptor& source);

    // --- InputSourceService
    std::optional<std::vector<InputSourceDescriptor>> enabledInputSources() override;
    std::optional<InputSourceDescriptor> currentKeyboardInputSource() override;
    void selectInputSource(const InputSourceDescriptor& source) override;
    bool hasKeyFocusFunctions() override { return !faults.keyFocusFunctionsMissing; }
    KeyFocusProcessAnswer keyFocusProcess() override;
    ProcessIdAnswer processId(const ProcessSerialNumber& process) override;
    bool hasTextServicesFunctions() override { return !faults.textServicesFunctionsMissing; }
    std::optional<FlattenedInputSource> flattenInputSource(const InputSourceDescriptor& source) override;
    TextServicesExchange sendTextServicesRequest(const TextServicesRequest& request) override;
    bool isTerminated(const RunningApplication& application) override;
    void activate(const RunningApplication& application) override;
    void activateThisApplication() override;
    bool hasEngageWindow() override { return windowStyle_.has_value(); }
    void createEngageWindow(const EngageWindowStyle& style) override;
    void showEngageWindow() override;
    void orderOutEngageWindow() override;

private:
    const InputSourceDescriptor* sourceByHandle(std::uint64_t handle) const;
    void makeCurrent(const InputSourceDescriptor& source);
    void select(const InputSourceDescriptor& source, Via via, const std::string& event);
    std::optional<ProcessId> focusedPid() const;
    SimApplication* runningApplication(ProcessId pid);

    SimDesktop& desktop_;
    std::vector<InputSourceDescriptor> sources_;
    std::uint64_t nextHandle_ = 1;
    std::optional<std::uint64_t> current_;
    std::optional<FocusedProcess> focused_ = FocusedProcess{};
    std::vector<ProcessId> quit_;
    std::optional<EngageWindowStyle> windowStyle_;
    bool windowVisible_ = false;

    std::vector<std::string> events_;
    std::vector<Selection> selections_;
    std::vector<TextServicesRequest> requests_;
};

}  // namespace tolva::sim
