// The class registry: declarations reported by the test program's "base.class", direct children, cached lookups.
#include "tests/lua/lua_test_support.h"

#include <gmock/gmock.h>

#include <functional>

using namespace Corvane;
using namespace CorvaneTest;
using ::testing::HasSubstr;

namespace {

// Declares a chain of three classes in a fresh Lua host before each test and checks the C++
// records those declarations leave behind. Lua code calls class, the cache gains a record for the
// table, and a test reaches that record through the global of the same name. A record also
// remembers the outcome of its method lookups, so the order of lookups and of later changes in Lua
// decides what several tests see.
class LuaClassCacheTest : public LuaHostTest {
protected:
    void SetUp() override
    {
        m_host = StartHost();
        // Parents come first because class raises for a parent that was not declared. Both greet
        // and nested sit on Parent alone, two levels above Grandchild.
        Lua().DoString("Parent = class('Parent'); Child = class('Child', Parent); Grandchild = class('Grandchild', Child)\n"
                       "function Parent:greet() return 'parent' end\n"
                       "Parent.nested = { deep = function() return 'deep' end }",
                       "classes");
    }

    interop::Table Class(const char* name) const { return Lua().Get<interop::Table>(name); }
    LuaUtil::LuaClassCache& Cache() const { return *LuaVM::LuaClassCache(); }

    // Owns the host for the length of the test; Lua() and Cache() go through LuaVM statics and
    // only hand out references.
    std::shared_ptr<LuaVM> m_host;
};

TEST_F(LuaClassCacheTest, OnlyDirectChildrenAreSubclasses)
{
    EXPECT_TRUE(Cache().IsSubClassOf(Class("Child"), Class("Parent")));
    // Grandchild's parent is Child, so Parent is two steps away and does not count.
    EXPECT_FALSE(Cache().IsSubClassOf(Class("Grandchild"), Class("Parent")));
    EXPECT_FALSE(Cache().IsSubClassOf(Class("Parent"), Class("Parent")));
    EXPECT_FALSE(Cache().IsSubClassOf(Class("Parent"), Lua().NewTable()));
    EXPECT_EQ(Cache().TryGetClass(Lua().NewTable()), nullptr);
}

TEST_F(LuaClassCacheTest, TwoHandlesOfOneTableFindOneRecord)
{
    // Class fetches a new handle on each call, so equal pointers show that a record is found by
    // the table and not by the handle.
    EXPECT_EQ(Cache().TryGetClass(Class("Child")), Cache().TryGetClass(Class("Child")));
    EXPECT_EQ(LuaVM::GetLuaClass(Class("Child")), Cache().TryGetClass(Class("Child")));
}

TEST_F(LuaClassCacheTest, AnUndeclaredParentFailsInTheDeclaringCode)
{
    // The pcall turns the raised error into a returned string; the empty table passed as parent
    // was never declared.
    const std::string failure =
        Lua().DoString("local ok, message = pcall(class, 'Orphan', {}); return message", "orphan").front().As<std::string>();

    EXPECT_THAT(failure, HasSubstr("parent"));
    EXPECT_EQ(Cache().TryGetClass(Lua().Get<interop::Table>("Orphan")), nullptr);
}

TEST_F(LuaClassCacheTest, ADeclarationRepeatedFailsAndTheParentListsTheClassTwice)
{
    EXPECT_THROW(Cache().Register(Class("Child"), Class("Parent")), ArgumentException);

    // One entry comes from SetUp and one from the refused call: the exception does not take back
    // what was added to the parent.
    EXPECT_EQ(Cache().TryGetClass(Class("Parent"))->ChildClasses.size(), 2u);
}

TEST_F(LuaClassCacheTest, MethodsAreFoundThroughInheritanceAndByPath)
{
    auto* grandchild = Cache().TryGetClass(Class("Grandchild"));

    EXPECT_EQ(grandchild->GetLuaMethod<interop::Function>("greet").Call<std::string>(), "parent");
    // The path is followed part by part: nested is inherited from Parent, then deep is read from
    // it.
    EXPECT_EQ(grandchild->GetLuaMethod<std::function<std::string()>>("nested.deep")(), "deep");
}

TEST_F(LuaClassCacheTest, AMissIsCachedTooAndAMethodAddedLaterIsNeverSeen)
{
    auto* child = Cache().TryGetClass(Class("Child"));

    // This first lookup stores the miss, so a method has to be defined before anyone asks for it.
    EXPECT_FALSE(child->GetLuaMethod<interop::Function>("awake"));
    Lua().DoString("function Child:awake() end", "late");
    EXPECT_FALSE(child->GetLuaMethod<interop::Function>("awake"));
}

TEST_F(LuaClassCacheTest, ANameKeepsTheTypeOfItsFirstLookup)
{
    auto* child = Cache().TryGetClass(Class("Child"));

    EXPECT_TRUE(child->GetLuaMethod<interop::Function>("greet"));
    EXPECT_FALSE(child->GetLuaMethod<std::function<std::string()>>("greet"));
    // The request for another type came back empty and did not replace the cached function.
    EXPECT_TRUE(child->GetLuaMethod<interop::Function>("greet"));
}

TEST_F(LuaClassCacheTest, AValueThatIsNoFunctionIsNoMethod)
{
    Lua().DoString("Child.count = 3", "field");

    EXPECT_FALSE(Cache().TryGetClass(Class("Child"))->GetLuaMethod<interop::Function>("count"));
}

// Lookups never fail: a Lua error on the way is logged and the name is a miss.
TEST_F(LuaClassCacheTest, ALookupThatRaisesInLuaIsALoggedMiss)
{
    // The two fields fail in different ways: count.method indexes a number, while guarded.method
    // runs an __index that raises.
    Lua().DoString("Child.count = 3\n"
                   "Child.guarded = setmetatable({}, { __index = function() assert(false, 'no such member') end })",
                   "fields");
    auto* child = Cache().TryGetClass(Class("Child"));

    for (const char* name : {"count.method", "guarded.method"}) {
        interop::Function method;
        EXPECT_NO_THROW(method = child->GetLuaMethod<interop::Function>(name)) << name;
        EXPECT_FALSE(method) << name;
    }
    const std::vector<std::string> failures = log.Messages(engine::LogType::Exception);
    // One entry for each name, in loop order, so failures[1] belongs to guarded.method.
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_THAT(failures[1], HasSubstr("no such member"));
}

} // namespace
