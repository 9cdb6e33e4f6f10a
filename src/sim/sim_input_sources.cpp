/*
 * Simulates a desktop's input sources, the process holding the key focus and the window and
 * activation steps around a switch. Sources are known by handle; a direct selection and an
 * accepted request both end in select, which updates the current source and the desktop's kind
 * switch and records the outcome. A focused switch goes from keyFocusProcess through processId and
 * flattenInputSource to sendTextServicesRequest. The faults and the focused process's configured
 * answer decide where that path fails, and events_ keeps the order of what happened.
 */
#include "sim/sim_input_sources.h"

#include <algorithm>
#include <charconv>

namespace tolva::sim {

namespace {

constexpr std::string_view kOwnBundleIdentifier = "app.tolva.mac";

// The simulated flattened form names the source's handle.
constexpr std::string_view kFlatPrefix = "sim-source:";

std::string idText(const InputSourceDescriptor& source) { return source.id.value_or("?"); }

// Reverses flattenInputSource: "sim-source:7" gives 7. A wrong prefix, no digits, a number too
// large for 64 bits or trailing characters, as in "sim-source:7x", give no handle.
std::optional<std::uint64_t> handleFromFlat(const FlattenedInputSource& flat) {
    const std::string text(flat.begin(), flat.end());
    if (!text.starts_with(kFlatPrefix)) return std::nullopt;
    std::uint64_t handle = 0;
    const char* first = text.data() + kFlatPrefix.size();
    const char* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(first, last, handle);
    if (error != std::errc() || end != last) return std::nullopt;
    return handle;
}

}  // namespace

std::uint64_t SimInputSources::addSource(InputSourceDescriptor source) {
    // Replaces any handle the caller filled in, so handles stay distinct within the list and are
    // not reused after clearSources.
    source.handle = nextHandle_++;
    sources_.push_back(std::move(source));
    return sources_.back().handle;
}

void SimInputSources::clearSources() {
    sources_.clear();
    // The current source is kept as a handle into the list, so it is dropped along with the list.
    current_.reset();
}

bool SimInputSources::setCurrentSource(const std::string& id) {
    // Sources without an id never match. Unlike select, this path records neither a selection nor
    // an event.
    const auto found = std::find_if(sources_.begin(), sources_.end(),
                                    [&](const InputSourceDescriptor& source) { return source.id == id; });
    if (found == sources_.end()) return false;
    makeCurrent(*found);
    return true;
}

void SimInputSources::clearEvents() {
    events_.clear();
    selections_.clear();
    requests_.clear();
}

InputSourceKind SimInputSources::kindOf(const InputSourceDescriptor& source) {
    if (!source.type) return InputSourceKind::untyped;
    // Any type other than the keyboard layout type counts as an input method.
    return *source.type == kKeyboardLayoutType ? InputSourceKind::keyboardLayout : InputSourceKind::inputMethod;
}

std::optional<std::vector<InputSourceDescriptor>> SimInputSources::enabledInputSources() {
    if (faults.noSourceList) return std::nullopt;
    return sources_;
}

std::optional<InputSourceDescriptor> SimInputSources::currentKeyboardInputSource() {
    if (!current_) return std::nullopt;
    const auto* source = sourceByHandle(*current_);
    if (source == nullptr) return std::nullopt;
    return *source;
}

void SimInputSources::selectInputSource(const InputSourceDescriptor& source) {
    select(source, Via::systemWide, "select system " + idText(source));
}

KeyFocusProcessAnswer SimInputSources::keyFocusProcess() {
    if (faults.keyFocusStatus != 0) return {faults.keyFocusStatus, {}};
    const auto pid = focusedPid();
    if (!pid) return {kNoProcess, {}};
    // The serial number carries the process id in its low half; the id itself may be any value.
    return {0, {0, static_cast<std::uint32_t>(*pid)}};
}

ProcessIdAnswer SimInputSources::processId(const ProcessSerialNumber& process) {
    if (faults.processIdStatus != 0) return {faults.processIdStatus, -1};
    if (process.high != 0) return {kNoProcess, -1};
    return {0, static_cast<ProcessId>(process.low)};
}

std::optional<FlattenedInputSource> SimInputSources::flattenInputSource(const InputSourceDescriptor& source) {
    // A descriptor is a copy that can outlive its source, so the handle must still be in the list.
    if (faults.flatteningFails || sourceByHandle(source.handle) == nullptr) return std::nullopt;
    const std::string text = std::string(kFlatPrefix) + std::to_string(source.handle);
    return FlattenedInputSource(text.begin(), text.end());
}

TextServicesExchange SimInputSources::sendTextServicesRequest(const TextServicesRequest& request) {
    // Recorded before any check, so requests_ also holds the requests that fail.
    requests_.push_back(request);
    TextServicesExchange exchange;
    // A value that does not decode is looked up as handle 0. The result may be null, which matters
    // only once a process has received the message.
    const auto* target = sourceByHandle(handleFromFlat(request.entryValue).value_or(0));
    const std::string prefix =
        "request " + (target ? idText(*target) : std::string("?")) + " pid=" + std::to_string(request.pid) + " -> ";

    // This failure is tested before the port and leaves no entry in events_.
    if (faults.serializationFails) {
        exchange.stage = TextServicesExchange::Stage::notSerialized;
        return exchange;
    }
    // The port belongs to the focused process alone: a request to another process id or port name
    // finds none, whatever answer is configured.
    const bool portExists = focused_ && focusedPid() == request.pid && focused_->answer != Answer::noPort &&
                            request.portName == kTextServicesPortName;
    if (!portExists) {
        exchange.stage = TextServicesExchange::Stage::noPort;
        events_.push_back(prefix + "no port");
        return exchange;
    }
    const FocusedProcess& process = *focused_;
    // A reply exactly at the limit still arrives: 2 seconds against a timeout of 2 passes, 3
    // against 2 times out. A timed-out request selects nothing.
    if (process.answer == Answer::timeout || process.replySeconds > request.receiveTimeoutSeconds) {
        exchange.sendStatus = kReceiveTimeout;
        events_.push_back(prefix + "timed out");
        return exchange;
    }

    // A process refuses a message it does not understand, or a source it cannot find.
    const bool understood =
        request.messageId == kSelectInputSourceMessageId && request.entryKey == kSelectedInputSourceKey;
    std::optional<std::int64_t> refusal;
    // Tested before the configured answer, so a malformed request gets -50 even from a process set
    // to reject with its own code.
    if (!understood || target == nullptr) {
        refusal = -50;
    } else if (process.answer == Answer::reject) {
        refusal = process.errorCode;
    }
    if (refusal) {
        exchange.reply.body = TextServicesReply::Body::dictionary;
        exchange.reply.entries[std::string(kReplyErrorKey)] = *refusal;
        events_.push_back(prefix + "rejected code=" + std::to_string(*refusal));
        return exchange;
    }

    // From here the source is selected whatever the reply looks like. The cases differ only in
    // what the sender can read, so a missing or unreadable reply can go with a switch that took
    // place.
    switch (process.answer) {
        case Answer::accept:
            exchange.reply.body = TextServicesReply::Body::dictionary;
            exchange.reply.entries[std::string(kReplyErrorKey)] = 0;
            break;
        case Answer::garbage: exchange.reply.body = TextServicesReply::Body::unreadable; break;
        case Answer::noCode:
            exchange.reply.body = TextServicesReply::Body::dictionary;
            exchange.reply.entries["note"] = 1;
            break;
        case Answer::textCode:
            exchange.reply.body = TextServicesReply::Body::dictionary;
            // The key is present but holds no number, unlike noCode, where the key itself is
            // missing.
            exchange.reply.entries[std::string(kReplyErrorKey)] = std::nullopt;
            break;
        default: exchange.reply.body = TextServicesReply::Body::none; break;
    }
    events_.push_back(prefix + "accepted");
    // The target is not null here, since a null one was refused above. The acceptance is logged
    // before the selection it causes.
    select(*target, Via::focusedProcess, "select focused " + idText(*target) + " pid=" + std::to_string(request.pid));
    return exchange;
}

bool SimInputSources::isTerminated(const RunningApplication& application) {
    // An application the workspace does not list counts as terminated, as does one listed in
    // quit_.
    return runningApplication(application.processIdentifier) == nullptr;
}

void SimInputSources::activate(const RunningApplication& application) {
    // Logs the attempt, even when the process is no longer running and nothing is activated.
    events_.push_back("activate " + application.bundleIdentifier.value_or("?") +
                      " pid=" + std::to_string(application.processIdentifier));
    if (SimApplication* running = runningApplication(application.processIdentifier)) {
        desktop_.workspace().activate(*running);
    }
}

void SimInputSources::activateThisApplication() {
    events_.push_back("activate self");
    // The application is added to the workspace only when it is not there yet.
    SimApplication* own = desktop_.workspace().find(kOwnBundleIdentifier);
    if (own == nullptr) {
        own = &desktop_.workspace().addApplication(std::string(kOwnBundleIdentifier), "Tolva");
    }
    desktop_.workspace().activate(*own);
}

void SimInputSources::createEngageWindow(const EngageWindowStyle& style) {
    // Setting the style is what makes the window exist for the two methods below; before that they
    // do nothing and log nothing. Creating it does not show it.
    windowStyle_ = style;
    events_.push_back("window create");
}

void SimInputSources::showEngageWindow() {
    if (!windowStyle_) return;
    windowVisible_ = true;
    events_.push_back("window front");
}

void SimInputSources::orderOutEngageWindow() {
    if (!windowStyle_) return;
    windowVisible_ = false;
    events_.push_back("window out");
}

// The pointer leads into sources_, so it must not be kept across a change to that list.
const InputSourceDescriptor* SimInputSources::sourceByHandle(std::uint64_t handle) const {
    const auto found = std::find_if(sources_.begin(), sources_.end(),
                                    [&](const InputSourceDescriptor& source) { return source.handle == handle; });
    return found == sources_.end() ? nullptr : &*found;
}

// Sets the handle and the desktop's kind switch together, so the two do not drift apart when a
// source is chosen here.
void SimInputSources::makeCurrent(const InputSourceDescriptor& source) {
    current_ = source.handle;
    desktop_.inputSource().setKind(kindOf(source));
}

void SimInputSources::select(const InputSourceDescriptor& source, Via via, const std::string& event) {
    // Uses the listed source rather than the caller's copy, whose type may be out of date. An
    // unknown handle leaves the current source alone, yet the selection and the event are still
    // recorded.
    if (const auto* known = sourceByHandle(source.handle)) makeCurrent(*known);
    selections_.push_back({idText(source), via});
    events_.push_back(event);
}

std::optional<ProcessId> SimInputSources::focusedPid() const {
    if (!focused_) return std::nullopt;
    // An explicitly set process id wins over the front application, so the key focus can lie with
    // a process that is not in front.
    if (focused_->pid) return focused_->pid;
    const auto front = desktop_.workspace().frontmostApplication();
    if (!front) return std::nullopt;
    return front->processIdentifier;
}

SimApplication* SimInputSources::runningApplication(ProcessId pid) {
    // Checked first, because a process in quit_ may still be in the workspace's list.
    if (std::find(quit_.begin(), quit_.end(), pid) != quit_.end()) return nullptr;
    SimWorkspace& workspace = desktop_.workspace();
    for (const SimApplication& application : workspace.applications()) {
        // The workspace hands its list out read-only; the application itself belongs to the
        // non-const workspace, so activating it through a mutable reference is sound.
        if (application.processIdentifier() == pid) return &const_cast<SimApplication&>(application);
    }
    return nullptr;
}

}  // namespace tolva::sim
