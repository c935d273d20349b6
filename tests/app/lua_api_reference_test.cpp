// The Lua API reference: what it shows of registrations, that its text does not depend on their order, and that the
// committed docs/lua-api.md is the one the registrations make today.
#include "app/command_line.h"
#include "app/lua_api_markdown.h"

#include "tests/support/temp_folder.h"

#include "lua_interop/interop.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

// Checks the Markdown reference made from Lua registrations. RegisterShapes and RegisterTools
// describe a few small types to a fresh interop::State, MarkdownOf runs them in the given order
// and renders the collected docs, and the tests look for fragments of the text or compare two
// orders. The last two tests run the api-doc command in this process and so see the host's own
// registrations. FirstDifference keeps the failure message for a stale committed file down to one
// line.
struct Shape {
    virtual ~Shape() = default;
    int Sides() const { return 0; }
    std::string name = "shape";
};

// Grow has two overloads so that the order of overloads in the text can be checked; Area is a
// method that gets registered as a property without a setter.
struct Square : Shape {
    double side = 1;
    double Area() const { return side * side; }
    void Grow(double by) { side += by; }
    void Grow(double x, double y) { side += x * y; }
};

// The gap before 7 tells the two possible sort orders apart: by value the constants read OFF, ON,
// AUTO, by name AUTO, OFF, ON.
enum class Mode { OFF = 0, ON = 1, AUTO = 7 };

// Each description gives the Lua usage, then a colon and a space, then the explanation. "n =
// shape:Sides(): how many sides it has" is expected as the code `n = shape:Sides()` followed by
// the rest; the colon inside shape:Sides has no space after it.
void RegisterShapes(interop::State& lua)
{
    interop::Class<Shape>(lua, "Test.Geometry.Shape", "anything with sides")
        .Property("name", &Shape::name, "shape.name: what it is called")
        .Method("Sides", &Shape::Sides, "n = shape:Sides(): how many sides it has");
    // Several entries are out of their expected order on purpose: the two-argument Grow comes
    // first and the enumeration is listed by name. The casts are needed because &Square::Grow
    // alone is ambiguous. The asterisks around "equal" must come out escaped, or Markdown would
    // show them as emphasis.
    interop::Class<Square, Shape>(lua, "Test.Geometry.Square", "a shape with four *equal* sides")
        .Constructor<>("Test.Geometry.Square(): of side 1")
        .Property("Area", &Square::Area, "square.Area: side times side")
        .Method("Grow", static_cast<void (Square::*)(double, double)>(&Square::Grow), "square:Grow(x, y): by x times y")
        .Method("Grow", static_cast<void (Square::*)(double)>(&Square::Grow), "square:Grow(by): longer sides")
        .StaticProperty("Count", [] { return 4; }, "Test.Geometry.Square.Count: always 4")
        .Enum("Mode", {{"AUTO", Mode::AUTO}, {"OFF", Mode::OFF}, {"ON", Mode::ON}}, "Test.Geometry.Square.Mode.ON: how it grows");
}

void RegisterTools(interop::State& lua)
{
    // The brackets in "[units]" test the escaping of link syntax; the expected text has a
    // backslash before the opening one only.
    interop::Namespace(lua, "Test.Tools")
        .Function("Measure", [](const Shape&) { return 1; }, "Test.Tools.Measure(shape): its size in [units]")
        .Function("Reset", [] {}, "");
}

// A new State for each call keeps registrations of one call out of the next, so two results can be
// compared.
std::string MarkdownOf(void (*first)(interop::State&), void (*second)(interop::State&))
{
    interop::State lua;
    first(lua);
    second(lua);
    return Corvane::App::LuaApiMarkdown(lua.Docs());
}

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The first line where the texts differ, numbered from 1, as both have it.
std::string FirstDifference(const std::string& committed, const std::string& generated)
{
    std::istringstream a(committed);
    std::istringstream b(generated);
    std::string lineA;
    std::string lineB;
    for (int number = 1;; ++number) {
        const bool moreA = static_cast<bool>(std::getline(a, lineA));
        const bool moreB = static_cast<bool>(std::getline(b, lineB));
        // getline yields the same lines with or without a final line break, so "a\n" and "a" run
        // out together with no differing line.
        if (!moreA && !moreB)
            return "the texts differ only in their line ends";
        if (!moreA || !moreB || lineA != lineB)
            return "line " + std::to_string(number) + ": committed \"" + (moreA ? lineA : "<end>") + "\", generated \"" +
                   (moreB ? lineB : "<end>") + "\"";
    }
}

TEST(LuaApiReference, ShowsEachNameWithItsPlaceKindAndAccess)
{
    const std::string markdown = MarkdownOf(&RegisterShapes, &RegisterTools);

    // Nobody registers "Test" itself: its section must come from the dotted names. Link targets
    // are the headings in lower case without dots, so Test.Geometry.Shape becomes
    // #testgeometryshape. Fragments that span a heading and its list also fix the order inside
    // that list.
    const std::vector<std::string> expected = {
        "Namespaces: [Test](#test)\n",
        "## Test\n\nNamespace.\n\nNamespaces: [Test.Geometry](#testgeometry), [Test.Tools](#testtools)\n",
        "## Test.Geometry\n\nNamespace.\n\nClasses: [Test.Geometry.Shape](#testgeometryshape), "
        "[Test.Geometry.Square](#testgeometrysquare)\n",
        "## Test.Geometry.Shape\n\nClass: anything with sides\n\nDerived classes: [Test.Geometry.Square](#testgeometrysquare)\n",
        "Class deriving from [Test.Geometry.Shape](#testgeometryshape): a shape with four \\*equal\\* sides\n",
        "### Constructors\n\n- `Test.Geometry.Square()`: of side 1\n",
        "### Static properties\n\n- `Test.Geometry.Square.Count` (read-only): always 4\n",
        "### Properties\n\n- `square.Area` (read-only): side times side\n",
        "- `shape.name` (read-write): what it is called\n",
        // Overloads sorted by their text.
        "### Methods\n\n- `square:Grow(by)`: longer sides\n- `square:Grow(x, y)`: by x times y\n",
        "- `n = shape:Sides()`: how many sides it has\n",
        // Constants sorted by value.
        "### Enumerations\n\n- `Test.Geometry.Square.Mode.ON`: how it grows\n  - `OFF` = 0, `ON` = 1, `AUTO` = 7\n",
        "## Test.Tools\n\nNamespace.\n\n### Functions\n\n- `Test.Tools.Measure(shape)`: its size in \\[units]\n"
        "- `Test.Tools.Reset`\n",
    };
    for (const std::string& part : expected)
        EXPECT_THAT(markdown, HasSubstr(part));
    // Inherited members belong to the base's section only.
    const std::string square = markdown.substr(markdown.find("## Test.Geometry.Square"));
    // Cuts out the Square section alone, relying on Test.Tools being a section after it; the Shape
    // section does contain shape:Sides.
    EXPECT_THAT(square.substr(0, square.find("## Test.Tools")), Not(HasSubstr("shape:Sides")));
    // Together these two checks demand exactly one line break at the end.
    EXPECT_EQ(markdown.back(), '\n');
    EXPECT_NE(markdown[markdown.size() - 2], '\n');
}

TEST(LuaApiReference, TheTextDoesNotDependOnTheRegistrationOrder)
{
    // In the second order Measure, which takes a Shape, is registered before the Shape class is.
    EXPECT_EQ(MarkdownOf(&RegisterShapes, &RegisterTools), MarkdownOf(&RegisterTools, &RegisterShapes));
}

TEST(LuaApiReference, TheCommandWritesTheReferenceOrSaysWhyNot)
{
    CorvaneTest::TempFolder folder;
    // A regular file in the place of a folder makes the path impossible to create whatever rights
    // the user has, which permission bits would not do for root.
    folder.Write("blocker", "a file where a folder should be");
    struct Case {
        fs::path target;
        int exitCode;
        std::string err;
    };
    // The folder "new" does not exist yet, so the first case also needs the command to create it.
    const std::vector<Case> cases = {
        {folder.Path() / "new" / "lua-api.md", 0, ""},
        {folder.Path() / "blocker" / "lua-api.md", 1, "corvane: cannot write the Lua API reference to "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target.string());
        std::ostringstream out;
        std::ostringstream err;
        const std::vector<std::string> args = {"api-doc", c.target.string()};
        EXPECT_EQ(Corvane::App::RunCommandLine(args, out, err), c.exitCode);
        EXPECT_THAT(err.str(), HasSubstr(c.err));
        // The file must exist exactly when the command reports success, so a failure may not leave
        // one behind.
        EXPECT_EQ(fs::is_regular_file(c.target), c.exitCode == 0);
    }
    // Engine.GameObject is not registered by this test, so finding it shows that the command
    // documents the host's own API.
    EXPECT_THAT(folder.Read("new/lua-api.md"), HasSubstr("## Engine.GameObject\n"));
}

TEST(LuaApiReference, TheCommittedReferenceIsCurrent)
{
    const char* source = std::getenv("CORVANE_SOURCE_DIR");
    // ASSERT leaves the test here, since building a path from a null pointer below would be
    // undefined.
    ASSERT_NE(source, nullptr) << "CTest sets CORVANE_SOURCE_DIR";
    CorvaneTest::TempFolder folder;
    std::ostringstream out;
    std::ostringstream err;
    const std::vector<std::string> args = {"api-doc", folder.Join("lua-api.md")};
    ASSERT_EQ(Corvane::App::RunCommandLine(args, out, err), 0) << err.str();

    const std::string committed = ReadFile(fs::path(source) / "docs" / "lua-api.md");
    const std::string generated = folder.Read("lua-api.md");
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both whole texts. The streamed
    // message, and with it FirstDifference, is evaluated only on failure.
    EXPECT_TRUE(committed == generated) << "docs/lua-api.md is stale: run build/app/corvane api-doc docs/lua-api.md ("
                                        << FirstDifference(committed, generated) << ")";
}

} // namespace
