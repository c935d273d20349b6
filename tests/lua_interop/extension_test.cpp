// The customisation points the host uses: lifetime tokens through a base, own conversions, own event types,
// shared ownership, raw functions and static properties.
#include <memory>
#include <string>
#include <vector>

#include "tests/lua_interop/interop_test_support.h"

namespace {

// An engine-like object: destroyed by its owner, watched through a token.
class Thing {
public:
    // The virtual destructor makes Thing polymorphic, which a dynamic_cast from Thing down to
    // Widget needs.
    virtual ~Thing() = default;
    // The caller gets a weak reference that does not keep the object alive. It expires on
    // Destroy() or when the Thing itself goes, whichever comes first.
    std::weak_ptr<const void> Token() const { return m_alive; }
    // Only the token is dropped. The C++ object stays in place, so a test can play a destroyed
    // object without leaving a dangling pointer behind.
    void Destroy() { m_alive.reset(); }
    virtual std::string Name() const { return "thing"; }

private:
    // The int is never read, only its ownership counts. This must stay the sole strong reference:
    // a second one, such as the one a copied Thing would hold, keeps the token valid after
    // Destroy().
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

class Widget : public Thing {
public:
    std::string Name() const override { return "widget"; }
};

// A weak handle type of the host, converted through the pointer it holds.
template <class T>
struct WeakRef {
    T* pointer = nullptr;
};

// An event type of the host's own.
struct Signal {
    // Handlers stay in the order they were added, and one added twice is stored twice.
    std::vector<interop::Function> handlers;
};

struct Shared : std::enable_shared_from_this<Shared> {
    int value = 0;
    // A handle into the Lua state, held by an object that Lua itself may own, so it can be
    // released while that state is closing.
    interop::Function onDone;
};

// Lives outside the fixture, so the captureless getter and setter of Count can reach it. A value
// written from Lua outlasts the test.
int g_count = 3;

// Host objects without a lifetime token: their owner tells the layer when it destroys them.
struct Service {
    int value = 4;
};

// As the first base of Settings it takes the front of the object and moves the Setting part to
// another address. Both bases are polymorphic, so the complete object can be found from a pointer
// to either.
struct Named {
    virtual ~Named() = default;
    int id = 0;
};

struct Setting {
    virtual ~Setting() = default;
    int level = 2;
};

// Its Setting part is not at the start of the object: forgetting it through any pointer must still reach it.
struct Settings : Named, Setting {};

} // namespace

// Written for Thing alone, yet Widget objects are guarded by it too. As an explicit specialisation
// it must come before the first use that would instantiate the general template for Thing.
template <>
struct interop::Lifetime<Thing> {
    static std::weak_ptr<const void> Token(const Thing& thing) { return thing.Token(); }
};

// Each conversion goes through the one for T*, so a WeakRef gets the same class and lifetime
// checks as a plain pointer.
template <class T>
struct interop::Stack<WeakRef<T>> {
    static constexpr bool kNullable = true;
    static void Push(lua_State* L, const WeakRef<T>& ref) { Stack<T*>::Push(L, ref.pointer); }
    // An error from the pointer check leaves before a WeakRef is built, which is why Test.IsWidget
    // never runs its body for a destroyed widget.
    static WeakRef<T> Check(lua_State* L, int index) { return {Stack<T*>::Check(L, index)}; }
    static int Match(lua_State* L, int index) { return Stack<T*>::Match(L, index); }
};

template <>
struct interop::EventTraits<Signal> {
    static void Add(Signal& signal, interop::Function f) { signal.handlers.push_back(std::move(f)); }
    // Erases every handler equal to f: after two Adds of one function, a single Remove erases 2
    // and returns true. Equality is that of handles, so Lua has to pass the same function, not
    // another with the same body.
    static bool Remove(Signal& signal, const interop::Function& f) { return std::erase(signal.handlers, f) > 0; }
};

namespace {

using interop::testing::LuaTest;

class ExtensionTest : public LuaTest {
protected:
    ExtensionTest()
    {
        // Bound once, on the base. The call is virtual, so a Widget reached through this method
        // answers "widget".
        interop::Class<Thing>(lua, "Engine.Thing").Method("Name", &Thing::Name);
        // The getter ignores which Widget it is given and returns the fixture's one signal, by
        // reference, so that Add and Remove change the signal itself and not a copy.
        interop::Class<Widget, Thing>(lua, "Engine.Widget").Event("Clicked", [this](Widget&) -> Signal& { return clicked; });
        interop::Class<Shared>(lua, "Test.Shared")
            .Constructor<>()
            .Property("value", &Shared::value)
            .Property("OnDone", &Shared::onDone)
            .StaticProperty("Count", [] { return g_count; }, [](int n) { g_count = n; });
        interop::Namespace(lua, "Test")
            .Function("GetWidget", [this] { return WeakRef<Widget>{&widget}; })
            .Function("IsWidget", [this](WeakRef<Widget> ref) { return ref.pointer == &widget; })
            .Function("IsA", [this](interop::HostClass cls, bool plain) {
                // The result is tested before it is called: it is false for a class that does not
                // derive from Thing, as with Test.Shared.
                const auto test = cls.InstanceTest<Thing>();
                if (!test)
                    return std::string("not below Engine.Thing");
                // Both branches give a const Thing lvalue, so the widget is neither copied nor
                // sliced and the test sees its real type. With plain set, Engine.Widget is tested
                // against a mere Thing and the answer is "no".
                return std::string(test(plain ? static_cast<const Thing&>(thing) : widget) ? "yes" : "no");
            })
            .Function("ClassName", [](interop::HostClass cls) { return cls.Name(); })
            .Function("Numbers", [] { return std::vector<int>{3, 1, 2}; })
            .Function("WidgetOrNull", [this](lua_State* L) {
                // Nil and a destroyed widget both arrive as null, which differs from &widget and
                // so gives false. An object of another class raises an error before anything is
                // pushed.
                lua_pushboolean(L, interop::CheckObjectOrNull<Widget>(L, 1) == &widget);
                return 1;
            })
            .Function("Keep", [this](std::shared_ptr<Shared> s) { kept = std::move(s); })
            .Function("MakeOwned", [] { return std::make_unique<Shared>(); })
            .Function("Top", [](lua_State* L, int n) { return lua_gettop(L) + n; })
            .Function("Raw", [](lua_State* L) {
                // The top is read before the push, so it is the number of arguments: Raw(1, 2, 3)
                // pushes 3. The return value then tells Lua to take the two topmost values as
                // results.
                lua_pushinteger(L, lua_gettop(L));
                lua_pushliteral(L, "raw");
                return 2;
            });
    }

    // These members are destroyed before the base fixture's Lua state, so handles held in clicked
    // and kept are released while the state is still open.
    Widget widget;
    Thing thing;
    Signal clicked;
    std::shared_ptr<Shared> kept;
};

TEST_F(ExtensionTest, ALifetimeTokenOfABaseGuardsTheDerivedObjects)
{
    Run("w = Test.GetWidget()");
    EXPECT_EQ(Eval<std::string>("getmetatable(w)"), "Engine.Widget");
    EXPECT_EQ(Eval<std::string>("w:Name()"), "widget");
    EXPECT_TRUE(Eval<bool>("Test.IsWidget(w)"));
    widget.Destroy();
    EXPECT_THAT(ErrorOf("w:Name()"), ::testing::HasSubstr("attempt to use a destroyed Engine.Widget"));
    EXPECT_THAT(ErrorOf("Test.IsWidget(w)"), ::testing::HasSubstr("attempt to use a destroyed Engine.Widget"));
}

// The opt-in for parameters that take a destroyed object as none: null instead of the error, still type-checked.
TEST_F(ExtensionTest, CheckObjectOrNullTakesADestroyedObjectAsNull)
{
    // The second object is alive but of an unrelated class, which separates the type check from
    // the lifetime check.
    Run("w = Test.GetWidget(); thing = Test.Shared()");
    EXPECT_TRUE(Eval<bool>("Test.WidgetOrNull(w)"));
    widget.Destroy();
    EXPECT_FALSE(Eval<bool>("Test.WidgetOrNull(w)"));
    EXPECT_FALSE(Eval<bool>("Test.WidgetOrNull(nil)"));
    EXPECT_THAT(ErrorOf("Test.WidgetOrNull(thing)"), ::testing::HasSubstr("Engine.Widget expected, got Test.Shared"));
}

// A class table names its class: the test of an object goes by dynamic_cast down the registered derivations.
TEST_F(ExtensionTest, AClassTableIsAHostClassThatTestsObjects)
{
    EXPECT_EQ(Eval<std::string>("Test.ClassName(Engine.Widget)"), "Engine.Widget");
    EXPECT_EQ(Eval<std::string>("Test.IsA(Engine.Widget, false)"), "yes");
    EXPECT_EQ(Eval<std::string>("Test.IsA(Engine.Widget, true)"), "no");
    EXPECT_EQ(Eval<std::string>("Test.IsA(Engine.Thing, true)"), "yes");
    EXPECT_EQ(Eval<std::string>("Test.IsA(Test.Shared, true)"), "not below Engine.Thing");
    EXPECT_THAT(ErrorOf("Test.ClassName({})"), ::testing::HasSubstr("class table expected, got table"));
    EXPECT_THAT(ErrorOf("Test.ClassName(Test.GetWidget())"), ::testing::HasSubstr("class table expected"));
}

TEST_F(ExtensionTest, AVectorResultIsAnArrayFromOne)
{
    Run("t = Test.Numbers()");
    EXPECT_TRUE(Eval<bool>("#t == 3 and t[1] == 3 and t[3] == 2"));
}

TEST_F(ExtensionTest, HostEventTypesTakeLuaHandlers)
{
    // Add and the later Remove each fetch the widget anew. They meet in the same signal, and the
    // global f supplies the identical function both times.
    Run("f = function() end; Test.GetWidget().Clicked:Add(f)");
    ASSERT_EQ(clicked.handlers.size(), 1u);
    EXPECT_EQ(clicked.handlers[0], lua.Get<interop::Function>("f"));
    EXPECT_TRUE(Eval<bool>("Test.GetWidget().Clicked:Remove(f)"));
    EXPECT_TRUE(clicked.handlers.empty());
}

TEST_F(ExtensionTest, SharedObjectsAreCoOwnedByLua)
{
    Run("s = Test.Shared(); s.value = 4; Test.Keep(s)");
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->value, 4);
    Run("s = nil");
    lua.CollectGarbage();
    EXPECT_EQ(kept.use_count(), 1); // Lua let go; the host still owns it
    kept->value = 9;
    // Lua receives a unique_ptr and hands the object back as a shared_ptr. Storing it in kept
    // releases the earlier object, so value is the fresh 0 and not 9.
    Run("Test.Keep(Test.MakeOwned())");
    EXPECT_EQ(kept->value, 0);
}

TEST(ExtensionClose, ObjectsLuaOwnsMayHoldHandlesWhenTheStateCloses)
{
    // Declared outside the inner block, so it can be asked after the state is gone. Being weak, it
    // does not keep the object alive.
    std::weak_ptr<Shared> watched;
    {
        interop::State lua;
        interop::Class<Shared>(lua, "Test.Shared").Constructor<>().Property("OnDone", &Shared::onDone);
        interop::Namespace(lua, "Test").Function("Watch", [&](std::shared_ptr<Shared> s) { watched = s; });
        // The global keep holds the object until the state closes, so closing has to destroy it
        // together with the function handle in OnDone.
        lua.DoString("keep = Test.Shared(); keep.OnDone = function() end; Test.Watch(keep)");
        EXPECT_FALSE(watched.expired());
    }
    EXPECT_TRUE(watched.expired()); // collected while closing; its handle was released into the closing state
}

TEST_F(ExtensionTest, RawFunctionsAndTheStateParameter)
{
    // The lua_State* parameter takes up no Lua argument: 10 goes to n, the stack holds that one
    // argument, and 1 + 10 gives 11.
    EXPECT_EQ(Eval<int>("Test.Top(10)"), 11);
    Run("n, tag = Test.Raw(1, 2, 3)");
    EXPECT_EQ(lua.Get<int>("n"), 3);
    EXPECT_EQ(lua.Get<std::string>("tag"), "raw");
}

TEST_F(ExtensionTest, ObjectsWithoutATokenAreForgottenByTheirOwner)
{
    auto service = std::make_unique<Service>();
    auto settings = std::make_unique<Settings>();
    interop::Class<Service>(lua, "Test.Service").Property("value", &Service::value);
    interop::Class<Setting>(lua, "Test.Setting").Property("level", &Setting::level);
    interop::Namespace(lua, "Test")
        .Function("GetService", [&] { return service.get(); })
        .Function("GetSetting", [&]() -> Setting* { return settings.get(); })
        .Function("Value", [](const Service& s) { return s.value; });
    Run("s = Test.GetService(); level = Test.GetSetting()");
    EXPECT_EQ(Eval<int>("s.value + level.level"), 6);
    interop::Forget(lua, service.get());
    // Lua was given the Setting part, while this passes the Named part at a different address.
    // Both Forget calls come before the objects are deleted, while their pointers are still valid.
    interop::Forget(lua, static_cast<Named*>(settings.get()));
    // Giving up ownership without deleting keeps the old memory occupied until the new service is
    // allocated.
    Service* old = service.release();
    service = std::make_unique<Service>();
    delete old;
    settings.reset();
    struct Case {
        const char* code;
        const char* error;
    } cases[] = {
        {"return s.value", "attempt to use a destroyed Test.Service"},
        {"s.value = 1", "attempt to use a destroyed Test.Service"},
        {"return Test.Value(s)", "attempt to use a destroyed Test.Service"},
        {"return level.level", "attempt to use a destroyed Test.Setting"},
    };
    for (const Case& c : cases)
        EXPECT_THAT(ErrorOf(c.code), ::testing::HasSubstr(c.error)) << c.code;
    // The new service is another object to Lua, even at the old address.
    EXPECT_EQ(Eval<int>("Test.GetService().value"), 4);
    // Compared with rawequal so that no __eq metamethod can have a say.
    EXPECT_FALSE(Eval<bool>("rawequal(s, Test.GetService())"));
}

TEST_F(ExtensionTest, StaticPropertiesLiveOnTheClassTable)
{
    EXPECT_EQ(Eval<int>("Test.Shared.Count"), 3);
    // The assignment runs the registered setter and changes the C++ variable, unlike the
    // unregistered name Other below.
    Run("Test.Shared.Count = 8");
    EXPECT_EQ(g_count, 8);
    Run("Test.Shared.Other = 1"); // a plain field of the class table
    EXPECT_EQ(Eval<int>("Test.Shared.Other"), 1);
}

} // namespace
