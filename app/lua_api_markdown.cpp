// The Lua API reference as Markdown: namespaces and classes by path, each class's members grouped by kind.
#include "app/lua_api_markdown.h"

#include "lua_interop/fwd.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <map>
#include <string_view>
#include <utility>

namespace Corvane::App {

namespace {

// Turns a flat list of registration records into one Markdown text. Gather first sorts the records
// into a map from dotted path to Section, adding the namespaces that only appear inside longer
// paths, and LuaApiMarkdown then writes the sections in the map's order. WriteSection walks GROUPS
// to print the members, so that table decides both the order and the titles. Sections hold
// pointers into the caller's records, which must stay in place until the text is done.
struct Group {
    std::string_view kind;
    bool isStatic;
    std::string_view classTitle;
    std::string_view namespaceTitle;
};

// The member groups of a section, in the order they are shown.
constexpr Group GROUPS[] = {
    {"constructor", false, "Constructors", "Constructors"},
    {"function", false, "Static functions", "Functions"},
    {"property", true, "Static properties", "Properties"},
    {"property", false, "Properties", "Properties"},
    {"method", false, "Methods", "Methods"},
    {"event", false, "Events", "Events"},
    {"enum", false, "Enumerations", "Enumerations"},
    {"metamethod", false, "Metamethods", "Metamethods"},
};

struct Section {
    const interop::Doc* classDoc = nullptr; // null for a namespace
    // Not owned: each points into the vector given to Gather.
    std::vector<const interop::Doc*> members;
    std::vector<std::string> children; // nested namespaces and classes
    std::vector<std::string> derived;
};

using Sections = std::map<std::string, Section>;

// The anchor a Markdown renderer gives the heading "## path".
std::string Slug(std::string_view heading)
{
    std::string slug;
    for (const char c : heading) {
        // std::isalnum and std::tolower are undefined for negative values other than EOF, which a
        // plain char can hold.
        const auto byte = static_cast<unsigned char>(c);
        // Characters outside these two branches, the dots of a path among them, are dropped:
        // UI.Button gives uibutton.
        if (std::isalnum(byte) || c == '-' || c == '_')
            slug += static_cast<char>(std::tolower(byte));
        else if (c == ' ')
            slug += '-';
    }
    return slug;
}

std::string Link(std::string_view path) { return fmt::format("[{0}](#{1})", path, Slug(path)); }

std::string Links(const std::vector<std::string>& paths)
{
    std::string text;
    for (const std::string& path : paths)
        text += (text.empty() ? "" : ", ") + Link(path);
    return text;
}

// Plain text: characters that would start markup are escaped.
std::string Escape(std::string_view text)
{
    std::string escaped;
    for (const char c : text) {
        if (c == '\\' || c == '`' || c == '*' || c == '<' || c == '[')
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}

// The spaces inside the double fence keep a backtick at either end of the text from merging with
// the fence; a Markdown renderer strips them.
std::string Code(std::string_view text)
{
    // A backtick inside needs the double fence.
    return text.find('`') == std::string_view::npos ? fmt::format("`{0}`", text) : fmt::format("`` {0} ``", text);
}

// "usage: description"; a text without ": " is all usage, and an empty one is the Lua name.
std::pair<std::string_view, std::string_view> SplitUsage(const interop::Doc& doc)
{
    const std::string_view text = doc.text;
    if (text.empty())
        return {doc.name, {}};
    // The first match splits, and the space matters: in "box:Add(n): returns: n" the call's own
    // colon is passed over, giving the usage "box:Add(n)" and the description "returns: n".
    const std::size_t colon = text.find(": ");
    if (colon == std::string_view::npos)
        return {text, {}};
    return {text.substr(0, colon), text.substr(colon + 2)};
}

// Cuts the owner and one separator off the full name without checking that they match: owner
// UI.Button and name UI.Button.Show give substr(10), which is Show. A name no longer than its
// owner gives an empty view, which sorts first.
std::string_view MemberName(const interop::Doc& doc)
{
    const std::string_view name = doc.name;
    return name.size() > doc.owner.size() ? name.substr(doc.owner.size() + 1) : std::string_view();
}

std::string_view Parent(std::string_view path)
{
    // UI.Menu.Item gives UI.Menu, then UI, then an empty view, which ends the loop in Gather.
    const std::size_t dot = path.rfind('.');
    return dot == std::string_view::npos ? std::string_view() : path.substr(0, dot);
}

Sections Gather(const std::vector<interop::Doc>& docs)
{
    Sections sections;
    for (const interop::Doc& doc : docs) {
        if (doc.kind != "class") {
            // operator[] makes the section on first use, so a member may come before the record of
            // its class.
            sections[doc.owner].members.push_back(&doc);
        } else if (Section& section = sections[doc.name]; section.classDoc == nullptr) {
            // Only the first record of a class is used; a repeated one adds neither text nor
            // bases.
            section.classDoc = &doc;
            for (const std::string& base : doc.bases)
                sections[base].derived.push_back(doc.name);
        }
    }
    // Every step of a path is a namespace, unless it is a class.
    std::vector<std::string> paths;
    for (const auto& [path, section] : sections)
        paths.push_back(path);
    for (std::string_view path : paths) {
        // try_emplace leaves an existing section as it is, so a class that contains other classes
        // keeps its record and members.
        for (std::string_view parent = Parent(path); !parent.empty(); parent = Parent(parent))
            sections.try_emplace(std::string(parent));
    }
    // Needs the loop above: at() would throw for a parent without a section. The map is walked in
    // key order, so children come out sorted.
    for (auto& [path, section] : sections) {
        if (const std::string_view parent = Parent(path); !parent.empty())
            sections.at(std::string(parent)).children.push_back(path);
    }
    for (auto& [path, section] : sections) {
        std::sort(section.derived.begin(), section.derived.end());
        std::stable_sort(section.members.begin(), section.members.end(), [](const interop::Doc* a, const interop::Doc* b) {
            return std::pair(MemberName(*a), std::string_view(a->text)) < std::pair(MemberName(*b), std::string_view(b->text));
        });
    }
    return sections;
}

void WriteMember(std::string& out, const interop::Doc& doc)
{
    const auto [usage, description] = SplitUsage(doc);
    out += "- " + Code(usage);
    if (doc.kind == "property")
        out += doc.writable ? " (read-write)" : " (read-only)";
    if (!description.empty())
        out += ": " + Escape(description);
    out += '\n';
    if (doc.kind == "enum" && !doc.values.empty()) {
        // Sorted on a copy, as the record is const. Names with equal numbers keep their order;
        // High = 2, Low = 0 is shown as Low, then High.
        auto values = doc.values;
        std::stable_sort(values.begin(), values.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
        std::string line;
        for (const auto& [name, value] : values)
            line += fmt::format("{0}`{1}` = {2}", line.empty() ? "" : ", ", name, value);
        out += "  - " + line + '\n';
    }
}

void WriteChildren(std::string& out, const Sections& sections, const Section& section)
{
    std::vector<std::string> namespaces;
    std::vector<std::string> classes;
    for (const std::string& child : section.children)
        (sections.at(child).classDoc ? classes : namespaces).push_back(child);
    if (!namespaces.empty())
        out += "Namespaces: " + Links(namespaces) + "\n\n";
    if (!classes.empty())
        out += "Classes: " + Links(classes) + "\n\n";
}

void WriteSection(std::string& out, const Sections& sections, const std::string& path, const Section& section)
{
    // Slug derives the link anchors from this heading text, so a change here breaks the links.
    out += fmt::format("## {0}\n\n", path);
    if (const interop::Doc* doc = section.classDoc) {
        out += doc->bases.empty() ? "Class" : "Class deriving from " + Links(doc->bases);
        out += doc->text.empty() ? ".\n\n" : ": " + Escape(doc->text) + "\n\n";
        if (!section.derived.empty())
            out += "Derived classes: " + Links(section.derived) + "\n\n";
    } else {
        out += "Namespace.\n\n";
    }
    WriteChildren(out, sections, section);
    for (const Group& group : GROUPS) {
        bool titled = false;
        for (const interop::Doc* member : section.members) {
            // Both fields must match, which splits static from instance properties. A record that
            // fits no row of GROUPS is not printed, so a new kind needs a row there.
            if (member->kind != group.kind || member->isStatic != group.isStatic)
                continue;
            if (!titled)
                out += fmt::format("### {0}\n\n", section.classDoc ? group.classTitle : group.namespaceTitle);
            titled = true;
            WriteMember(out, *member);
        }
        if (titled)
            out += '\n';
    }
}

} // namespace

std::string LuaApiMarkdown(const std::vector<interop::Doc>& docs)
{
    const Sections sections = Gather(docs);
    std::vector<std::string> roots;
    for (const auto& [path, section] : sections) {
        if (Parent(path).empty())
            roots.push_back(path);
    }
    std::string out = "# Lua API reference\n\n"
                      "Generated by `corvane api-doc` from the host's registrations (`Corvane::RegisterHostTypes`): "
                      "change the texts at the registrations, not here. How Lua calls these names (`.` and `:`, "
                      "properties as fields, events, overloads, extra results) is in lua_interop/README.md.\n\n";
    out += "Namespaces: " + Links(roots) + "\n\n";
    for (const auto& [path, section] : sections)
        WriteSection(out, sections, path, section);
    // The text ends in a blank line whether or not sections were written, so one of its two
    // newlines goes.
    out.pop_back(); // one newline at the end
    return out;
}

} // namespace Corvane::App
