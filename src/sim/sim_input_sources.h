#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/input_source_service.h"

namespace tolva::sim {

// Input sources, the key-focus process and window activation held in memory. Every selection,
// request, window step and activation is appended to events(), one line each:
//   "request <id> pid=<pid> -> accepted" | "-> rejected code=<n>" | "-> timed out" | "-> no port"
//   "select focused <id> pid=<pid>"   the focused process switched itself
//   "select system <id>"              system-wide selection
//   "window create", "window front", "window out", "activate self",
//   "activate <bundle id or ?> pid=<pid>"
class SimInputSources final : public platform::InputSourceService {
public:
    // How the focused process answers a select request on its text-services port.
    enum class Answer {
        silent,   // switches and sends no reply data
        accept,   // switches and replies with error code 0
        reject,   // replies with errorCode
        garbage,  // switches and replies with data that is no property list
        noCode,   // switches and replies with a dictionary without the error key
        textCode, // switches and replies with the error key holding a text, not an integer
        timeout,  // never replies in time
        noPort,   // has no text-services port
    };
    struct FocusedProcess {
        platform::ProcessId pid = 0;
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
    static constexpr platform::ProcessId kOwnPid = 1;

    SimInputSources();

    // --- Set-up
    // Adds an enabled source at the end of the list; its handle is assigned here and returned.
    std::uint64_t addSource(platform::InputSourceDescriptor source);
    void clearSources();
    // Makes the source with this id current without recording a selection; false when unknown.
    bool setCurrentSource(const std::string& id);
    void setFocusedProcess(std::optional<FocusedProcess> process) { focused_ = process; }
    void addApplication(const platform::RunningApplication& application);
    void setFrontmost(std::optional<platform::ProcessId> pid) { frontmost_ = pid; }
    void terminate(platform::ProcessId pid);
    Faults faults;
    // Called after every activation with the application now in front (this application included).
    std::function<void(const platform::RunningApplication&)> onActivate;

    // --- Observation
    const std::vector<std::string>& events() const { return events_; }
    const std::vector<Selection>& selections() const { return selections_; }
    const std::vector<platform::TextServicesRequest>& requests() const { return requests_; }
    const std::vector<platform::InputSourceDescriptor>& sources() const { return sources_; }
    // The application in front as this service last made it (activations and setFrontmost).
    std::optional<platform::ProcessId> frontmostPid() const { return frontmost_; }
    bool engageWindowVisible() const { return windowVisible_; }
    std::optional<platform::EngageWindowStyle> engageWindowStyle() const { return windowStyle_; }
    void clearEvents();

    // --- platform::InputSourceService
    std::optional<std::vector<platform::InputSourceDescriptor>> enabledInputSources() override;
    std::optional<platform::InputSourceDescriptor> currentKeyboardInputSource() override;
    void selectInputSource(const platform::InputSourceDescriptor& source) override;
    bool hasKeyFocusFunctions() override { return !faults.keyFocusFunctionsMissing; }
    platform::KeyFocusProcessAnswer keyFocusProcess() override;
    platform::ProcessIdAnswer processId(const platform::ProcessSerialNumber& process) override;
    bool hasTextServicesFunctions() override { return !faults.textServicesFunctionsMissing; }
    std::optional<platform::FlattenedInputSource> flattenInputSource(
        const platform::InputSourceDescriptor& source) override;
    platform::TextServicesExchange sendTextServicesRequest(const platform::TextServicesRequest& request) override;
    bool isTerminated(const platform::RunningApplication& application) override;
    void activate(const platform::RunningApplication& application) override;
    void activateThisApplication() override;
    bool hasEngageWindow() override { return windowStyle_.has_value(); }
    void createEngageWindow(const platform::EngageWindowStyle& style) override;
    void showEngageWindow() override;
    void orderOutEngageWindow() override;

private:
    struct Application {
        platform::RunningApplication info;
        bool terminated = false;
    };

    const platform::InputSourceDescriptor* sourceByHandle(std::uint64_t handle) const;
    void select(const platform::InputSourceDescriptor& source, Via via, const std::string& event);
    void bringToFront(const platform::RunningApplication& application);

    std::vector<platform::InputSourceDescriptor> sources_;
    std::uint64_t nextHandle_ = 1;
    std::optional<std::uint64_t> current_;
    std::optional<FocusedProcess> focused_;
    std::vector<Application> applications_;
    std::optional<platform::ProcessId> frontmost_;
    std::optional<platform::EngageWindowStyle> windowStyle_;
    bool windowVisible_ = false;

    std::vector<std::string> events_;
    std::vector<Selection> selections_;
    std::vector<platform::TextServicesRequest> requests_;
};

}  // namespace tolva::sim
