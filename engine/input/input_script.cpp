// Input scripts: the JSON read strictly, every fault reported with the line of its action.
#include "engine/input/input_script.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>

namespace engine {

namespace {

// Turns JSON text into a list of checked actions and throws at the first fault. The JSON library
// supplies the values, and a second scan of the same text supplies the line of each action; the
// two are matched by index. A short-lived reader then checks one action at a time, taking its kind
// first because the kind decides which other members are required or allowed. Loading a file only
// adds reading its bytes and using the path as the name in messages.
constexpr int MAX_STEPS = 10000;

// The line of every element of an array that is a member of the top-level object (the "actions"), found by a scan
// that follows strings and brackets: the parsed document keeps no positions.
std::vector<int> ElementLines(std::string_view text)
{
    std::vector<int> lines;
    // Equal to "{[" exactly when the scan stands directly inside such an array; within an element
    // that is an object it is at least "{[{".
    std::string nesting; // the open brackets
    bool inString = false;
    bool escaped = false;
    bool expectElement = false;
    int line = 1;
    for (const char c : text) {
        if (c == '\n')
            ++line;
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            continue;
        // Runs before the switch, while the element's own opening bracket is not yet on the stack.
        // The test for ']' keeps an empty array from yielding a line.
        if (expectElement && nesting == "{[" && c != ']')
            lines.push_back(line);
        expectElement = false;
        switch (c) {
        case '"': inString = true; break;
        case '{':
        case '[':
            nesting.push_back(c);
            expectElement = nesting == "{[";
            break;
        case '}':
        case ']':
            if (!nesting.empty())
                nesting.pop_back();
            break;
        // Commas inside an element see a deeper nesting and announce nothing.
        case ',': expectElement = nesting == "{["; break;
        default: break;
        }
    }
    return lines;
}

// Counts the newlines before a zero-based offset; an offset past the end gives the last line.
int LineOfByte(std::string_view text, std::size_t byte)
{
    int line = 1;
    for (std::size_t i = 0; i < byte && i < text.size(); ++i)
        line += text[i] == '\n' ? 1 : 0;
    return line;
}

// Made for one action and dropped after Read. It keeps only a reference to the source name, which
// must outlive it.
class ActionReader {
public:
    ActionReader(const std::string& source, int line, int index) : m_source(source), m_line(line), m_index(index) {}

    InputAction Read(const nlohmann::json& document)
    {
        if (!document.is_object())
            Fail("", "an action must be a JSON object");
        InputAction action;
        action.line = m_line;
        action.index = m_index;
        action.kind = Kind(document);
        // From here on messages carry the action's name; a fault in "action" itself is reported
        // without one.
        m_name = std::string(InputActionName(action.kind));
        ReadWhen(document, action);
        // The range check comes before the narrowing cast, so the cast loses nothing. Negative ids
        // are accepted.
        if (const auto pointer = document.find("pointer"); pointer != document.end())
            action.pointer = static_cast<int>(Integer(*pointer, "pointer", std::numeric_limits<int>::min(),
                                                      std::numeric_limits<int>::max()));
        ReadPoints(document, action);
        if (const auto steps = document.find("steps"); steps != document.end())
            action.steps = static_cast<int>(Integer(*steps, "steps", 1, MAX_STEPS));
        if (const auto delta = document.find("delta"); delta != document.end())
            action.delta = Point(*delta, "delta").screen.value_or(Vector2());
        // Comes last, so a missing member is reported before an unknown one: a press with "At"
        // fails because "at" is required.
        CheckMembers(document, action.kind);
        return action;
    }

private:
    // Gives messages such as: demo.json:7: actions[2] ("click"): "at" is required. An empty member
    // leaves out the quoted field, for faults that concern the action as a whole. Being noreturn,
    // it lets Kind and Point end without a return value.
    [[noreturn]] void Fail(std::string_view member, std::string_view message) const
    {
        const std::string what = m_name.empty() ? "" : fmt::format(" (\"{0}\")", m_name);
        const std::string field = member.empty() ? "" : fmt::format(" \"{0}\"", member);
        throw InputScriptError(fmt::format("{0}:{1}: actions[{2}]{3}:{4} {5}", m_source, m_line, m_index, what, field,
                                           message));
    }

    InputActionKind Kind(const nlohmann::json& document)
    {
        const auto found = document.find("action");
        if (found == document.end() || !found->is_string())
            Fail("action", "is required: press, release, move, click, drag or scroll");
        const std::string name = found->get<std::string>();
        // A new kind has to be added to this list as well, or its name is refused. The match is
        // exact, including case.
        for (const InputActionKind kind : {InputActionKind::Press, InputActionKind::Release, InputActionKind::Move,
                                           InputActionKind::Click, InputActionKind::Drag, InputActionKind::Scroll}) {
            if (name == InputActionName(kind))
                return kind;
        }
        Fail("action", fmt::format("\"{0}\" is not press, release, move, click, drag or scroll", name));
    }

    std::int64_t Integer(const nlohmann::json& value, std::string_view member, std::int64_t min, std::int64_t max)
    {
        // A float with no fraction passes as an integer: 3.0 is read as 3, while 3.5 is refused.
        if (!value.is_number_integer() && !(value.is_number_float() && std::trunc(value.get<double>()) == value.get<double>()))
            Fail(member, "must be an integer");
        const double number = value.get<double>();
        if (number < static_cast<double>(min) || number > static_cast<double>(max))
            Fail(member, fmt::format("must be between {0} and {1}", min, max));
        // Integers are read again directly, because a double cannot hold every value above 2^53:
        // 9007199254740993 would come out one lower.
        return value.is_number_integer() ? value.get<std::int64_t>() : static_cast<std::int64_t>(number);
    }

    void ReadWhen(const nlohmann::json& document, InputAction& action)
    {
        const auto frame = document.find("frame");
        const auto time = document.find("time");
        // The two sides are equal when both members are missing or both are given, so one test
        // refuses either case.
        if ((frame == document.end()) == (time == document.end()))
            Fail("", "needs exactly one of \"frame\" and \"time\"");
        if (frame != document.end()) {
            // Stopping at half the range leaves room for the offsets of a drag's steps, which the
            // player adds to its frame count.
            action.frame = Integer(*frame, "frame", 1, std::numeric_limits<std::int64_t>::max() / 2);
            return;
        }
        if (!time->is_number() || !std::isfinite(time->get<double>()) || time->get<double>() < 0.0)
            Fail("time", "must be a number of seconds, 0 or more");
        action.time = time->get<double>();
    }

    // An empty string or an array of any other shape falls through to the failure at the end.
    InputPoint Point(const nlohmann::json& value, std::string_view member)
    {
        if (value.is_string() && !value.get<std::string>().empty())
            return InputPoint{std::nullopt, value.get<std::string>()};
        if (value.is_array() && value.size() == 2 && value[0].is_number() && value[1].is_number()) {
            const Vector2 point(value[0].get<float>(), value[1].get<float>());
            // Checked after the conversion to float: 1e39 is finite as a double but not as a
            // float.
            if (std::isfinite(point.x) && std::isfinite(point.y))
                return InputPoint{point, {}};
        }
        Fail(member, "must be [x, y] or an object path such as \"Canvas/Panel/Button\"");
    }

    void ReadPoints(const nlohmann::json& document, InputAction& action)
    {
        const auto at = document.find("at");
        if (action.kind == InputActionKind::Drag) {
            const auto path = document.find("path");
            const auto from = document.find("from");
            const auto to = document.find("to");
            if (path != document.end() && (from != document.end() || to != document.end()))
                Fail("path", "and \"from\"/\"to\" cannot both be given");
            if (path != document.end()) {
                if (!path->is_array() || path->size() < 2)
                    Fail("path", "must be an array of two or more points");
                // Each point is named by its place, so a bad second point is reported as
                // "path[1]".
                for (std::size_t i = 0; i < path->size(); ++i)
                    action.points.push_back(Point((*path)[i], fmt::format("path[{0}]", i)));
            } else if (from != document.end() && to != document.end()) {
                action.points = {Point(*from, "from"), Point(*to, "to")};
            } else {
                Fail("path", "is required (or \"from\" and \"to\")");
            }
            // Returns without looking at "at"; a drag that gives one is refused by CheckMembers.
            return;
        }
        if (at != document.end())
            action.points.push_back(Point(*at, "at"));
        else if (action.kind != InputActionKind::Release)
            Fail("at", "is required");
        if (action.kind == InputActionKind::Scroll && !document.contains("delta"))
            Fail("delta", "is required");
    }

    // Without this, a misspelt optional member such as "step" would be ignored and the default
    // used in silence.
    void CheckMembers(const nlohmann::json& document, InputActionKind kind)
    {
        std::set<std::string> allowed{"action", "frame", "time", "pointer"};
        if (kind == InputActionKind::Drag)
            allowed.insert({"path", "from", "to", "steps"});
        else
            allowed.insert("at");
        if (kind == InputActionKind::Scroll)
            allowed.insert("delta");
        for (auto it = document.begin(); it != document.end(); ++it) {
            if (!allowed.contains(it.key()))
                Fail(it.key(), "is not a member of this action");
        }
    }

    const std::string& m_source;
    int m_line;
    int m_index;
    std::string m_name;
};

} // namespace

// Serves both directions: Kind matches script text against these names, and error messages print
// them.
std::string_view InputActionName(InputActionKind kind)
{
    switch (kind) {
    case InputActionKind::Press: return "press";
    case InputActionKind::Release: return "release";
    case InputActionKind::Move: return "move";
    case InputActionKind::Click: return "click";
    case InputActionKind::Drag: return "drag";
    case InputActionKind::Scroll: return "scroll";
    }
    return "unknown";
}

InputScript InputScript::Parse(std::string_view text, std::string sourceName)
{
    InputScript script;
    script.m_sourceName = std::move(sourceName);
    nlohmann::json document;
    try {
        document = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& error) {
        throw InputScriptError(fmt::format("{0}:{1}: not valid JSON ({2})", script.m_sourceName,
                                           LineOfByte(text, error.byte == 0 ? 0 : error.byte - 1), error.what()));
    } catch (const nlohmann::json::exception& error) {
        // A number beyond double range is refused by the parser without a position.
        throw InputScriptError(fmt::format("{0}: not valid JSON ({1})", script.m_sourceName, error.what()));
    }
    // The order matters: the type and the member are tested before the non-const operator[], which
    // would add a missing "actions" instead of reporting it.
    if (!document.is_object() || !document.contains("actions") || !document["actions"].is_array())
        throw InputScriptError(fmt::format("{0}:1: an input script is an object with an array \"actions\"",
                                           script.m_sourceName));
    // Refusing other members also keeps ElementLines right, as it would record the elements of any
    // array at this level.
    for (auto it = document.begin(); it != document.end(); ++it) {
        if (it.key() != "actions")
            throw InputScriptError(fmt::format("{0}:1: \"{1}\" is not a member of an input script",
                                               script.m_sourceName, it.key()));
    }
    const std::vector<int> lines = ElementLines(text);
    const nlohmann::json& actions = document["actions"];
    for (std::size_t i = 0; i < actions.size(); ++i) {
        const int line = i < lines.size() ? lines[i] : 1;
        script.m_actions.push_back(ActionReader(script.m_sourceName, line, static_cast<int>(i)).Read(actions[i]));
    }
    return script;
}

InputScript InputScript::Load(const std::string& path)
{
    // Binary, so the text reaches the parser with its line endings unchanged; ElementLines skips
    // the '\r'.
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw InputScriptError(fmt::format("{0}: the input script cannot be read", path));
    std::ostringstream text;
    text << file.rdbuf();
    return Parse(text.str(), path);
}

} // namespace engine
