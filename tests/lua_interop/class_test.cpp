// Host classes seen from Lua: namespaces, constructors, overloads, properties, events, inheritance, lifetime.
#include <memory>
#include <string>

#include "tests/lua_interop/interop_test_support.h"

namespace {

// These tests register small C++ classes with the interop layer and use them from Lua as a script
// would. The fixture's constructor fills the Test and Engine namespaces, including functions that
// hand out the fixture's own objects by reference, by pointer or by copy. A test then runs Lua
// text and compares the results, the error messages or the host objects themselves, so a change
// made on one side can be checked on the other. Registration order matters, since a base class has
// to be known before a class derived from it.
struct Counter {
    Counter() = default;
    explicit Counter(int start) : value(start) {}

    int Add(int n) { return value += n; }
    // The second overload adds a product, so the result tells which one ran: a counter at 1 given
    // (2, 3) becomes 7.
    int Add(int a, int b) { return value += a * b; }
    // The three Describe overloads take the same number of arguments and differ in type alone;
    // each result begins with the type that was chosen.
    std::string Describe(std::int64_t n) const { return "integer " + std::to_string(n); }
    std::string Describe(double) const { return "float"; }
    std::string Describe(const std::string& text) const { return "string " + text; }
    // On a miss found is left untouched, so the caller sees whatever it held before, which is an
    // empty string when called from Lua.
    bool TryGet(const std::string& key, std::string& found) const
    {
        if (key != name)
            return false;
        found = "value of " + key;
        return true;
    }
    // The argument is both read and written: with value 5, an incoming 10 leaves as 15.
    void Bump(interop::InOut<int>& x) const { *x += value; }
    // An empty std::function throws when called, so without a transform the input is returned
    // unchanged.
    int Apply(int x) const { return transform ? transform(x) : x; }
    int Value() const { return value; }
    void SetValue(int v) { value = v; }
    static int Twice(int n) { return 2 * n; }

    // This field is exposed twice, directly as "value" and through the getter and setter as
    // "Value"; both names reach the same storage.
    int value = 0;
    // Being const, it can be bound for reading but not for writing.
    const int limit = 99;
    std::string name = "counter";
    std::function<int(int)> transform;
    interop::Event<int> changed;
};

// The virtual functions make the type polymorphic, so the real class of an object can be found
// from a Shape pointer at run time.
struct Shape {
    virtual ~Shape() = default;
    virtual std::string Kind() const { return "shape"; }
    // Not virtual itself, but it calls Kind, so on a circle it gives "base of circle".
    std::string BaseOnly() const { return "base of " + Kind(); }
    static std::string Family() { return "shapes"; }
    int id = 7;
};

struct Circle : Shape {
    std::string Kind() const override { return "circle"; }
    double radius = 1.5;
};

// Not registered: its objects go to Lua as the nearest registered class.
struct Ring : Circle {
    std::string Kind() const override { return "ring"; }
};

// An object the host may destroy while Lua still holds it.
struct Node {
    // Its ownership is what counts, not the number it holds: while the pointer is set the node
    // counts as alive.
    std::shared_ptr<int> alive = std::make_shared<int>(0);
    std::string name = "node";
    // Ends the node's life for Lua without freeing its memory, so the tests can touch it
    // afterwards and even revive it at the same address.
    void Destroy() { alive.reset(); }
};

// A plain value without identity, registered as a value class so that Lua gets copies.
struct Vec2 {
    double x = 0;
    double y = 0;
};

Vec2 operator+(const Vec2& a, const Vec2& b) { return {a.x + b.x, a.y + b.y}; }

} // namespace

// The specialisation has to be declared before anything instantiates Lifetime for Node, so it
// stands ahead of the fixture that registers the class.
template <>
struct interop::Lifetime<Node> {
    // A weak pointer lets Lua's side notice the end of the node without prolonging its life; it
    // expires as soon as Destroy resets alive.
    static std::weak_ptr<const void> Token(const Node& node) { return node.alive; }
};

namespace {

using interop::testing::LuaTest;

class ClassTest : public LuaTest {
protected:
    // Runs anew for each test, so registrations and changes to the objects do not carry over. The
    // functions capture this and reach the fixture's members when they are called, not when they
    // are registered.
    ClassTest()
    {
        // The casts select one overload each, since the bare name of an overloaded method is
        // ambiguous. Registering a name again adds an overload to it. A property given a getter
        // alone, such as ReadOnly, cannot be written.
        interop::Class<Counter>(lua, "Test.Counter", "a counter")
            .Constructor<>("Counter()")
            .Constructor<int>("Counter(start)")
            .Method("Add", static_cast<int (Counter::*)(int)>(&Counter::Add))
            .Method("Add", static_cast<int (Counter::*)(int, int)>(&Counter::Add))
            .Method("Describe", static_cast<std::string (Counter::*)(std::int64_t) const>(&Counter::Describe))
            .Method("Describe", static_cast<std::string (Counter::*)(double) const>(&Counter::Describe))
            .Method("Describe", static_cast<std::string (Counter::*)(const std::string&) const>(&Counter::Describe))
            .Method("TryGet", &Counter::TryGet)
            .Method("Bump", &Counter::Bump)
            .Method("Apply", &Counter::Apply)
            .Method("Raise", [](Counter& c, int n) { c.changed.Invoke(n); })
            .Static("Twice", &Counter::Twice)
            .Property("value", &Counter::value)
            .Property("limit", &Counter::limit)
            .Property("name", &Counter::name)
            .Property("Value", &Counter::Value, &Counter::SetValue)
            .Property("ReadOnly", &Counter::Value)
            .Property("Transform", &Counter::transform)
            .Event("Changed", &Counter::changed)
            .Enum("Status", {{"NONE", 0}, {"CONNECTED", 2}});
        interop::Class<Shape>(lua, "Test.Shape").Method("Kind", &Shape::Kind).Method("BaseOnly", &Shape::BaseOnly).Static("Family", &Shape::Family).Property("id", &Shape::id);
        // Circle names Shape as its base, so Shape has to be registered on the line before.
        interop::Class<Circle, Shape>(lua, "Test.Circle").Property("radius", &Circle::radius);
        // Shape is reopened after Circle was derived from it, so a metamethod added late must
        // still reach the derived class; the tostring check on a circle depends on this.
        interop::Class<Shape>(lua, "Test.Shape").MetaMethod("__tostring", [](const Shape& s) { return "a " + s.Kind(); });
        interop::Class<Node>(lua, "Test.Node").Property("name", &Node::name);
        interop::ValueClass<Vec2>(lua, "Engine.Vector2")
            .Factory([](double x, double y) { return Vec2{x, y}; })
            .Property("x", &Vec2::x)
            .Property("y", &Vec2::y)
            .MetaMethod("__add", [](const Vec2& a, const Vec2& b) { return a + b; });
        // GetShape and GetRing are declared to return a Shape pointer but point to derived
        // objects, which is what the tests on the most derived class need. GetVec and GetVecRef
        // differ in return type to show that value types are copied either way.
        interop::Namespace(lua, "Test")
            .Function("GetCounter", [this]() -> Counter& { return counter; })
            .Function("GetShape", [this]() -> Shape* { return &circle; })
            .Function("GetRing", [this]() -> Shape* { return &ring; })
            .Function("GetNode", [this]() { return &node; })
            .Function("GetVec", [this]() { return vec; })
            .Function("GetVecRef", [this]() -> Vec2& { return vec; })
            .Function("SetVec", [this](const Vec2& v) { vec = v; })
            .Function("NodeName", [](const Node& n) { return n.name; })
            .Function("Pair", []() { return std::make_tuple(1, std::string("two")); })
            .Enum("Mode", {{"A", 1}, {"B", 2}});
    }

    // Many expected numbers start from this 5, such as 6 after Add(1) and 15 from Bump(10).
    Counter counter{5};
    Circle circle;
    Ring ring;
    Node node;
    Vec2 vec{1, 2};
};

TEST_F(ClassTest, NamespacesAreGlobalTablesAndRequireHostReturnsTheirRoot)
{
    EXPECT_TRUE(Eval<bool>("type(Test) == 'table' and type(Test.Counter) == 'table' and type(Engine.Vector2) == 'table'"));
    // The table that require returns holds the very same namespace tables as the globals, not
    // copies.
    EXPECT_TRUE(Eval<bool>("require('host').Test == Test and require('host').Engine == Engine"));
    EXPECT_EQ(Eval<int>("Test.Mode.B"), 2);
    EXPECT_EQ(Eval<int>("Test.Counter.Status.CONNECTED"), 2);
    EXPECT_TRUE(Eval<bool>("math.type(Test.Counter.Status.NONE) == 'integer'"));
}

TEST_F(ClassTest, ConstructorsStaticsAndMethods)
{
    EXPECT_EQ(Eval<int>("Test.Counter():Add(3)"), 3);
    EXPECT_EQ(Eval<int>("Test.Counter(10):Add(3)"), 13);
    EXPECT_EQ(Eval<int>("Test.Counter.Twice(21)"), 42);
    EXPECT_EQ(Eval<int>("Test.GetCounter():Add(1)"), 6);
    // The host's own counter has moved from 5 to 6, so Lua worked on the object itself and not on
    // a copy.
    EXPECT_EQ(counter.value, 6);
    // Counter has no __tostring of its own, so the default text is used; the part after the class
    // name varies and is left unchecked.
    EXPECT_EQ(Eval<std::string>("tostring(Test.Counter()):match('^Test.Counter: ') ~= nil and 'ok'"), "ok");
}

TEST_F(ClassTest, OverloadsAreChosenByCountThenByLuaType)
{
    EXPECT_EQ(Eval<int>("Test.Counter(1):Add(2, 3)"), 7);
    // The integer 4 and the float 4.5 are both numbers to Lua, so choosing between these overloads
    // needs the finer kind.
    EXPECT_EQ(Eval<std::string>("Test.GetCounter():Describe(4)"), "integer 4");
    EXPECT_EQ(Eval<std::string>("Test.GetCounter():Describe(4.5)"), "float");
    EXPECT_EQ(Eval<std::string>("Test.GetCounter():Describe('x')"), "string x");
    // The colon call passes the object as the first argument, which is why its class appears in
    // the list of types.
    EXPECT_THAT(ErrorOf("Test.GetCounter():Describe({})"), ::testing::HasSubstr("no overload of 'Describe' takes (Test.Counter, table)"));
}

TEST_F(ClassTest, AnOverloadAddedLaterReachesTheFunctionLuaAlreadyHolds)
{
    interop::Namespace(lua, "Late").Function("F", [](int n) { return n + 1; });
    // The function is stored before the second overload exists. It must stay the same Lua value
    // and still learn to take strings, so overloads are added behind it rather than by replacing
    // it.
    Run("f = Late.F; first = f(1)");
    interop::Namespace(lua, "Late").Function("F", [](const std::string& s) { return s + "!"; });
    EXPECT_EQ(lua.Get<int>("first"), 2);
    EXPECT_TRUE(Eval<bool>("rawequal(f, Late.F)"));
    EXPECT_EQ(Eval<int>("f(2)"), 3);
    EXPECT_EQ(Eval<std::string>("f('x')"), "x!");
}

TEST_F(ClassTest, ArgumentErrorsNameTheArgumentAndTheFunction)
{
    EXPECT_THAT(ErrorOf("Test.Counter.Twice('x')"), ::testing::HasSubstr("bad argument #1 to 'Twice' (integer expected, got string)"));
    // A float has the right Lua type but no exact integer value, so the message differs from that
    // for a string.
    EXPECT_THAT(ErrorOf("Test.Counter.Twice(1.5)"), ::testing::HasSubstr("number has no integer representation"));
    // A constructor numbers its arguments as written, without the class table.
    EXPECT_THAT(ErrorOf("Engine.Vector2('x', 1)"), ::testing::HasSubstr("bad argument #1 to 'Vector2' (number expected, got string)"));
    // Counter has two constructors, so a mismatch is reported against the whole set and not
    // against one argument.
    EXPECT_THAT(ErrorOf("Test.Counter('x')"), ::testing::HasSubstr("no overload of 'Counter' takes (string)"));
    // Called with a dot, the method receives 1 where the object belongs, so the object is argument
    // 1 in the message.
    EXPECT_THAT(ErrorOf("Test.GetCounter().Apply(1, 2)"), ::testing::HasSubstr("bad argument #1 to 'Apply' (Test.Counter expected, got number)"));
}

TEST_F(ClassTest, OutAndRefParametersComeBackAsExtraResults)
{
    Run("ok, found = Test.GetCounter():TryGet('counter'); bad, none = Test.GetCounter():TryGet('x')");
    EXPECT_TRUE(lua.Get<bool>("ok"));
    EXPECT_EQ(lua.Get<std::string>("found"), "value of counter");
    EXPECT_FALSE(lua.Get<bool>("bad"));
    // The out value is returned even when the method reports false, and it is an empty string
    // rather than nil.
    EXPECT_EQ(lua.Get<std::string>("none"), "");
    // Bump returns nothing itself, so the changed argument is the first result.
    EXPECT_EQ(Eval<int>("Test.GetCounter():Bump(10)"), 15);
    EXPECT_EQ(Eval<std::string>("select(2, Test.Pair())"), "two");
}

TEST_F(ClassTest, PropertiesReadAndWriteAsFields)
{
    Run("local c = Test.GetCounter(); c.value = 8; c.name = 'renamed'");
    EXPECT_EQ(counter.value, 8);
    EXPECT_EQ(counter.name, "renamed");
    Run("Test.GetCounter().Value = 12");
    EXPECT_EQ(counter.value, 12);
    // ReadOnly gives the 12 just written and limit gives 99, hence 111.
    EXPECT_EQ(Eval<int>("Test.GetCounter().ReadOnly + Test.GetCounter().limit"), 111);
    EXPECT_THAT(ErrorOf("Test.GetCounter().ReadOnly = 1"), ::testing::HasSubstr("property 'ReadOnly' of Test.Counter is read-only"));
    EXPECT_THAT(ErrorOf("Test.GetCounter().limit = 1"), ::testing::HasSubstr("read-only"));
    EXPECT_THAT(ErrorOf("Test.GetCounter().missing = 1"), ::testing::HasSubstr("Test.Counter has no property 'missing'"));
    EXPECT_THAT(ErrorOf("Test.GetCounter().Add = 1"), ::testing::HasSubstr("cannot assign to method 'Add'"));
    EXPECT_THAT(ErrorOf("Test.GetCounter().value = 'x'"), ::testing::HasSubstr("bad value for property 'value' of Test.Counter (integer expected, got string)"));
    // Reading an unknown name gives nil as for a plain table, whereas writing one raises, as
    // checked above.
    EXPECT_TRUE(Eval<bool>("Test.GetCounter().missing == nil"));
}

TEST_F(ClassTest, CallbacksLuaSetsAreCalledByTheHost)
{
    Run("Test.GetCounter().Transform = function(x) return x * 3 end");
    EXPECT_EQ(counter.Apply(4), 12);
    // The property reads back as something Lua can call, so the parentheses here call the stored
    // function with 1.
    EXPECT_TRUE(Eval<bool>("Test.GetCounter().Transform(1) == 3"));
    Run("Test.GetCounter().Transform = nil");
    // Assigning nil empties the std::function, so Apply returns its input again.
    EXPECT_FALSE(counter.transform);
    // A Lua error in the callback reaches the host as an exception, not a longjmp through it.
    Run("Test.GetCounter().Transform = function(x) error('bad transform') end");
    EXPECT_THROW(counter.Apply(1), interop::LuaError);
}

TEST_F(ClassTest, EventsAddAndRemoveLuaHandlers)
{
    // Removal goes by the handler function itself, so Lua must keep that value to be able to take
    // it off. The first Remove finds it and returns true, the second finds nothing and returns
    // false, and the raise with 2 is not recorded.
    Run(R"(
        seen = {}
        local function handler(n) seen[#seen + 1] = n end
        local c = Test.GetCounter()
        c.Changed:Add(handler)
        c:Raise(1)
        removed = c.Changed:Remove(handler)
        removedAgain = c.Changed:Remove(handler)
        c:Raise(2)
    )");
    EXPECT_EQ(Eval<int>("#seen"), 1);
    EXPECT_EQ(Eval<int>("seen[1]"), 1);
    EXPECT_TRUE(lua.Get<bool>("removed"));
    EXPECT_FALSE(lua.Get<bool>("removedAgain"));
    counter.changed.Invoke(3); // the host raises it too
    EXPECT_EQ(Eval<int>("#seen"), 1);
    EXPECT_THAT(ErrorOf("Test.GetCounter().Changed = 1"), ::testing::HasSubstr("cannot assign to event 'Changed'"));
    EXPECT_THAT(ErrorOf("Test.GetCounter().Changed:Add(1)"), ::testing::HasSubstr("function expected, got number"));
}

TEST_F(ClassTest, OneUserdataPerLiveObject)
{
    EXPECT_TRUE(Eval<bool>("rawequal(Test.GetCounter(), Test.GetCounter())"));
    EXPECT_TRUE(Eval<bool>("rawequal(Test.GetShape(), Test.GetShape())"));
    // Each constructor call makes a new object, so the two userdata must differ.
    EXPECT_FALSE(Eval<bool>("rawequal(Test.Counter(), Test.Counter())"));
    // Once Lua lets go of it, the next push makes a fresh userdata for the same object.
    Run("weak = setmetatable({Test.GetCounter()}, {__mode = 'v'})");
    lua.CollectGarbage();
    // The weak entry is gone, so the userdata was collected, but the counter belongs to the host
    // and still holds 5.
    EXPECT_TRUE(Eval<bool>("weak[1] == nil and Test.GetCounter().value == 5"));
}

TEST_F(ClassTest, ObjectsGetTheMetatableOfTheirMostDerivedRegisteredClass)
{
    // getmetatable yields a string here: Lua returns the metatable's __metatable field when there
    // is one, and scripts see the class name in place of the table.
    EXPECT_EQ(Eval<std::string>("getmetatable(Test.GetShape())"), "Test.Circle");
    EXPECT_EQ(Eval<std::string>("Test.GetShape():Kind()"), "circle");
    EXPECT_EQ(Eval<std::string>("Test.GetShape():BaseOnly()"), "base of circle");
    EXPECT_EQ(Eval<double>("Test.GetShape().radius"), 1.5);
    EXPECT_EQ(Eval<int>("Test.GetShape().id"), 7);
    // Static functions are inherited as well, so Family is found through the derived class table.
    EXPECT_EQ(Eval<std::string>("Test.Circle.Family()"), "shapes");
    EXPECT_EQ(Eval<std::string>("tostring(Test.GetShape())"), "a circle"); // metamethods are inherited
    // Ring is not registered, so Lua sees a Circle, yet the virtual call below still reaches
    // Ring's own Kind.
    EXPECT_EQ(Eval<std::string>("getmetatable(Test.GetRing())"), "Test.Circle");
    EXPECT_EQ(Eval<std::string>("Test.GetRing():Kind()"), "ring");
    EXPECT_THAT(ErrorOf("Test.NodeName(Test.GetShape())"), ::testing::HasSubstr("Test.Node expected, got Test.Circle"));
}

TEST_F(ClassTest, ADestroyedObjectRaisesAClearError)
{
    // n is a global, so the userdata survives the destruction of the node and can be tried
    // afterwards.
    Run("n = Test.GetNode()");
    EXPECT_EQ(Eval<std::string>("n.name"), "node");
    node.Destroy();
    EXPECT_THAT(ErrorOf("return n.name"), ::testing::HasSubstr("attempt to use a destroyed Test.Node"));
    // A dead object is refused as an argument too, not just when one of its fields is read.
    EXPECT_THAT(ErrorOf("return Test.NodeName(n)"), ::testing::HasSubstr("attempt to use a destroyed Test.Node"));
    // The object comes back to life under the same address: a new userdata, the old one stays dead.
    node.alive = std::make_shared<int>(0);
    EXPECT_FALSE(Eval<bool>("rawequal(n, Test.GetNode())"));
    EXPECT_EQ(Eval<std::string>("Test.GetNode().name"), "node");
}

// == never raises for values its __eq does not take: another type or a destroyed object is simply unequal.
TEST_F(ClassTest, EqualityWithOtherTypesOrDestroyedObjectsIsFalse)
{
    interop::Class<Node>(lua, "Test.Node").MetaMethod("__eq", [](const Node& a, const Node& b) { return &a == &b; });
    interop::ValueClass<Vec2>(lua, "Engine.Vector2").MetaMethod("__eq", [](const Vec2& a, const Vec2& b) { return a.x == b.x && a.y == b.y; });
    EXPECT_TRUE(Eval<bool>("Engine.Vector2(1, 2) == Engine.Vector2(1, 2)"));
    EXPECT_FALSE(Eval<bool>("Engine.Vector2(1, 2) == Engine.Vector2(1, 3)"));
    // Lua tries the left operand's __eq first, so this order hands a node to the vector's function
    // and the next line hands a vector to the node's.
    EXPECT_FALSE(Eval<bool>("Engine.Vector2(1, 2) == Test.GetNode()"));
    EXPECT_FALSE(Eval<bool>("Test.GetNode() == Engine.Vector2(1, 2)"));
    EXPECT_FALSE(Eval<bool>("Test.GetNode() == io.stdout"));
    Run("old = Test.GetNode()");
    node.Destroy();
    node.alive = std::make_shared<int>(0);
    // Both userdata stand for the same address, so comparing pointers would give true; the old one
    // is destroyed and therefore unequal.
    EXPECT_FALSE(Eval<bool>("old == Test.GetNode()"));
    // Lua compares a userdata with itself by identity and does not call __eq, so even a dead one
    // equals itself.
    EXPECT_TRUE(Eval<bool>("old == old"));
}

TEST_F(ClassTest, ValueTypesAreCopies)
{
    Run("local v = Test.GetVec(); v.x = 10; copy = v");
    EXPECT_EQ(vec.x, 1);
    EXPECT_EQ(Eval<double>("copy.x"), 10);
    EXPECT_EQ(Eval<double>("Test.GetVecRef().y"), 2);
    // Even a function returning a reference gives Lua a copy, so writing to it leaves the host's y
    // at 2.
    Run("local v = Test.GetVecRef(); v.y = 20");
    EXPECT_EQ(vec.y, 2);
    // The sum of (3, 4) and (1, 1) is (4, 5); the operator result is a new value that can be
    // passed straight to the host.
    Run("Test.SetVec(Engine.Vector2(3, 4) + Engine.Vector2(1, 1))");
    EXPECT_EQ(vec.x, 4);
    EXPECT_EQ(vec.y, 5);
    EXPECT_EQ(Eval<std::string>("getmetatable(Engine.Vector2(0, 0))"), "Engine.Vector2");
}

TEST_F(ClassTest, OverAlignedValuesAreStoredAligned)
{
    // An alignment of 32 is more than Lua's allocator can be relied on to give a userdata block,
    // so the value has to be placed with care inside it.
    struct alignas(32) Wide {
        double v[4];
    };
    interop::ValueClass<Wide>(lua, "Test.Wide").Factory([](double x) { return Wide{{x, x, x, x}}; });
    interop::Namespace(lua, "Test").Function("Aligned", [](const Wide& w) {
        return reinterpret_cast<std::uintptr_t>(&w) % alignof(Wide) == 0 && w.v[3] == 2.5;
    });
    // Two separate values are checked, since a single block might happen to be aligned by luck.
    EXPECT_TRUE(Eval<bool>("Test.Aligned(Test.Wide(2.5)) and Test.Aligned(Test.Wide(2.5))"));
}

TEST_F(ClassTest, ForeignUserdataAreNeverTakenForHostObjects)
{
    EXPECT_THAT(ErrorOf("Test.NodeName(io.stdout)"), ::testing::HasSubstr("Test.Node expected, got FILE*"));
    EXPECT_THAT(ErrorOf("Test.NodeName(Test.GetCounter().Changed)"), ::testing::HasSubstr("Test.Node expected, got event"));
    EXPECT_THAT(ErrorOf("Test.NodeName(Test.GetNode)"), ::testing::HasSubstr("Test.Node expected, got function"));
}

TEST_F(ClassTest, ValuesOwnedByLuaAreDestroyedWhenCollected)
{
    // Counts the living instances through a plain counter. Declaring the copy constructor
    // suppresses the implicit move, so every way of making one goes through a counting
    // constructor.
    struct Owned {
        explicit Owned(int* live) : m_live(live) { ++*m_live; }
        Owned(const Owned& other) : m_live(other.m_live) { ++*m_live; }
        ~Owned() { --*m_live; }
        int* m_live;
    };
    int live = 0;
    interop::ValueClass<Owned>(lua, "Test.Owned");
    interop::Namespace(lua, "Test").Function("MakeOwned", [&live] { return Owned(&live); });
    // The locals go out of reach when the chunk ends. Exactly two remain, so temporaries made on
    // the way into Lua have been destroyed already.
    Run("local a, b = Test.MakeOwned(), Test.MakeOwned()");
    EXPECT_EQ(live, 2);
    // Besides being the point of the test, collecting here runs the destructors while live still
    // exists, as each value holds a pointer to it.
    lua.CollectGarbage();
    EXPECT_EQ(live, 0);
}

TEST_F(ClassTest, RegistrationMistakesAreCaughtAtRegistration)
{
    struct Unregistered {};
    struct Child : Unregistered {};
    // The extra parentheses keep the comma between the template arguments from splitting the
    // macro's arguments.
    EXPECT_THROW((interop::Class<Child, Unregistered>(lua, "Test.Child")), std::logic_error);
    // A C++ class has one Lua name, so registering Counter under a second one is refused.
    EXPECT_THROW(interop::Class<Counter>(lua, "Test.Other"), std::logic_error);
    // __index is what member lookup runs on, so a class may not replace it.
    EXPECT_THROW(interop::Class<Shape>(lua, "Test.Shape").MetaMethod("__index", [](const Shape&) { return 1; }), std::logic_error);
    // Kind is already a method of Shape, and one name cannot be both a method and a property.
    EXPECT_THROW(interop::Class<Shape>(lua, "Test.Shape").Property("Kind", &Shape::id), std::logic_error);
}

TEST_F(ClassTest, RegisteredNamesAreDocumentedWithTheirPlace)
{
    interop::Class<Counter>(lua, "Test.Counter").StaticProperty("Total", [] { return 3; }, "Test.Counter.Total");
    const std::vector<interop::Doc>& docs = lua.Docs();
    // Looks up by name and kind together, since one name can have several records: Test.Counter is
    // both a class and a constructor. The pointers lead into the documentation list, so nothing
    // may be registered while they are in use.
    auto records = [&](std::string_view name, std::string_view kind) {
        std::vector<const interop::Doc*> found;
        for (const interop::Doc& doc : docs) {
            if (doc.name == name && doc.kind == kind)
                found.push_back(&doc);
        }
        return found;
    };

    struct Case {
        const char* name;
        const char* kind;
        const char* owner;
        bool writable = false;
        bool isStatic = false;
    };
    // Methods are written with a colon and everything else with a dot. The flags are given where
    // they matter: Total is static and has no setter, while value and Value can both be written.
    const std::vector<Case> cases = {
        {"Test.Counter", "class", ""},
        {"Test.Counter", "constructor", "Test.Counter"},
        {"Test.Counter:Add", "method", "Test.Counter"},
        {"Test.Counter.Twice", "function", "Test.Counter"},
        {"Test.Counter.value", "property", "Test.Counter", true},
        {"Test.Counter.limit", "property", "Test.Counter", false},
        {"Test.Counter.Value", "property", "Test.Counter", true},
        {"Test.Counter.ReadOnly", "property", "Test.Counter", false},
        {"Test.Counter.Total", "property", "Test.Counter", false, true},
        {"Test.Counter.Changed", "event", "Test.Counter"},
        {"Test.Counter.Status", "enum", "Test.Counter"},
        {"Test.Shape.__tostring", "metamethod", "Test.Shape"},
        {"Test.GetCounter", "function", "Test"},
        {"Test.Mode", "enum", "Test"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.name);
        const auto found = records(c.name, c.kind);
        // Stops the test here, because front() on an empty result would be undefined.
        ASSERT_FALSE(found.empty());
        EXPECT_EQ(found.front()->owner, c.owner);
        EXPECT_EQ(found.front()->writable, c.writable);
        EXPECT_EQ(found.front()->isStatic, c.isStatic);
    }

    EXPECT_EQ(records("Test.Counter", "class").front()->text, "a counter");
    EXPECT_EQ(records("Test.Circle", "class").front()->bases, std::vector<std::string>{"Test.Shape"});
    using Values = std::vector<std::pair<std::string, lua_Integer>>;
    EXPECT_EQ(records("Test.Counter.Status", "enum").front()->values, (Values{{"NONE", 0}, {"CONNECTED", 2}}));
    // Each overload keeps its own text; reopening a class adds no second record of it.
    EXPECT_EQ(records("Test.Counter", "constructor").size(), 2u);
    EXPECT_EQ(records("Test.Counter:Add", "method").size(), 2u);
    // The fixture opens Shape twice, which must still leave one class record.
    EXPECT_EQ(records("Test.Shape", "class").size(), 1u);
}

} // namespace
