// Calling host functions from Lua: signatures, parameter conversion, out parameters, overloads and the
// function userdata that Lua closures dispatch through.
#pragma once

#include <array>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "lua_interop/guard.h"
#include "lua_interop/handle.h"
#include "lua_interop/object.h"

namespace interop {

// An out parameter: takes no Lua argument; its value comes back as an extra result after the return value.
template <class T>
struct Out {
    T value{};
    T& operator*() noexcept { return value; }
    T* operator->() noexcept { return &value; }
};

// A ref parameter: takes a Lua argument and gives its new value back as an extra result.
template <class T>
struct InOut {
    T value{};
    T& operator*() noexcept { return value; }
    T* operator->() noexcept { return &value; }
};

namespace detail {

template <class... T>
struct TypeList {};

template <class M>
struct CallOperator;
template <class R, class C, class... P>
struct CallOperator<R (C::*)(P...)> {
    using Result = R;
    using Params = TypeList<P...>;
};
template <class R, class C, class... P>
struct CallOperator<R (C::*)(P...) const> : CallOperator<R (C::*)(P...)> {};
template <class R, class C, class... P>
struct CallOperator<R (C::*)(P...) noexcept> : CallOperator<R (C::*)(P...)> {};
template <class R, class C, class... P>
struct CallOperator<R (C::*)(P...) const noexcept> : CallOperator<R (C::*)(P...)> {};

// Result and parameters of a callable; a member function takes its object first.
template <class F>
struct Signature : CallOperator<decltype(&F::operator())> {};
template <class R, class... P>
struct Signature<R (*)(P...)> {
    using Result = R;
    using Params = TypeList<P...>;
};
template <class R, class... P>
struct Signature<R (*)(P...) noexcept> : Signature<R (*)(P...)> {};
template <class R, class C, class... P>
struct Signature<R (C::*)(P...)> {
    using Result = R;
    using Params = TypeList<C&, P...>;
};
template <class R, class C, class... P>
struct Signature<R (C::*)(P...) noexcept> : Signature<R (C::*)(P...)> {};
template <class R, class C, class... P>
struct Signature<R (C::*)(P...) const> {
    using Result = R;
    using Params = TypeList<const C&, P...>;
};
template <class R, class C, class... P>
struct Signature<R (C::*)(P...) const noexcept> : Signature<R (C::*)(P...) const> {};

template <class>
inline constexpr bool kDependentFalse = false;

// The object parameter of a method, taken as the registered class T itself (a base's member or an
// extension function for a base is then reached through C++'s own derived-to-base conversion).
template <class T, class P>
struct SelfParam {
    static_assert(kDependentFalse<P>, "the first parameter of a method is the object: T&, const T&, T* or a base of T");
};
template <class T, class B>
    requires std::is_base_of_v<B, T>
struct SelfParam<T, B&> {
    using Type = T&;
};
template <class T, class B>
    requires std::is_base_of_v<B, T>
struct SelfParam<T, const B&> {
    using Type = const T&;
};
template <class T, class B>
    requires std::is_base_of_v<B, T>
struct SelfParam<T, B*> {
    using Type = T*;
};
template <class T, class B>
    requires std::is_base_of_v<B, T>
struct SelfParam<T, const B*> {
    using Type = const T*;
};

template <class T, class List>
struct WithSelf {
    static_assert(kDependentFalse<List>, "a method takes at least its object");
};
template <class T, class P0, class... P>
struct WithSelf<T, TypeList<P0, P...>> {
    using Type = TypeList<typename SelfParam<T, P0>::Type, P...>;
};

// How one C++ parameter is filled from Lua. The default: one Lua argument converted by Stack.
template <class P>
struct Param {
    using B = Bare<P>;
    static_assert(Checkable<B>, "no conversion from Lua to this parameter type (a string is taken as std::string)");
    using Holder = decltype(Stack<B>::Check(std::declval<lua_State*>(), 0));
    static constexpr int kConsumes = 1;
    static constexpr bool kNullable = Nullable<B>;
    static Holder Fetch(lua_State* L, int index) { return Stack<B>::Check(L, index); }
    static int Match(lua_State* L, int index) { return Stack<B>::Match(L, index); }
    static decltype(auto) Pass(Holder& held)
    {
        if constexpr (std::is_reference_v<Holder> || std::is_lvalue_reference_v<P>)
            return static_cast<Holder&>(held);
        else
            return static_cast<Holder&&>(held);
    }
    static int PushBack(lua_State*, Holder&) { return 0; }
};

// A non-const reference to a plain value (std::string&, int&) is an out parameter.
template <class U>
    requires(!std::is_const_v<U> && !Object<U>)
struct Param<U&> {
    using Holder = U;
    static constexpr int kConsumes = 0;
    static constexpr bool kNullable = true;
    static Holder Fetch(lua_State*, int) { return U{}; }
    static int Match(lua_State*, int) { return 2; }
    static U& Pass(Holder& held) { return held; }
    static int PushBack(lua_State* L, Holder& held)
    {
        Stack<U>::Push(L, std::move(held));
        return 1;
    }
};

template <class T>
struct Param<Out<T>&> {
    using Holder = Out<T>;
    static constexpr int kConsumes = 0;
    static constexpr bool kNullable = true;
    static Holder Fetch(lua_State*, int) { return {}; }
    static int Match(lua_State*, int) { return 2; }
    static Out<T>& Pass(Holder& held) { return held; }
    static int PushBack(lua_State* L, Holder& held)
    {
        Stack<Bare<T>>::Push(L, std::move(held.value));
        return 1;
    }
};

template <class T>
struct Param<InOut<T>&> {
    using Holder = InOut<T>;
    static constexpr int kConsumes = 1;
    static constexpr bool kNullable = Nullable<T>;
    static Holder Fetch(lua_State* L, int index) { return {Stack<T>::Check(L, index)}; }
    static int Match(lua_State* L, int index) { return Stack<T>::Match(L, index); }
    static InOut<T>& Pass(Holder& held) { return held; }
    static int PushBack(lua_State* L, Holder& held)
    {
        Stack<T>::Push(L, std::move(held.value));
        return 1;
    }
};

// The state itself, for functions that need it; takes no Lua argument.
template <>
struct Param<lua_State*> {
    using Holder = lua_State*;
    static constexpr int kConsumes = 0;
    static constexpr bool kNullable = true;
    static Holder Fetch(lua_State* L, int) { return L; }
    static int Match(lua_State*, int) { return 2; }
    static lua_State* Pass(Holder& held) { return held; }
    static int PushBack(lua_State*, Holder&) { return 0; }
};

template <class T>
struct IsTuple : std::false_type {};
template <class... T>
struct IsTuple<std::tuple<T...>> : std::true_type {};

// Pushes a host function's result; a tuple gives several results.
template <class V>
int PushReturn(lua_State* L, V&& value)
{
    if constexpr (IsTuple<Bare<V>>::value) {
        std::apply([L](auto&&... element) { (PushArg(L, std::forward<decltype(element)>(element)), ...); },
                   std::forward<V>(value));
        return static_cast<int>(std::tuple_size_v<Bare<V>>);
    } else {
        PushArg(L, std::forward<V>(value));
        return 1;
    }
}

template <class R, class List>
struct Invoker;

template <class R, class... P>
struct Invoker<R, TypeList<P...>> {
    static constexpr std::size_t kCount = sizeof...(P);
    static constexpr int kMaxArgs = (0 + ... + Param<P>::kConsumes);
    // Trailing arguments that take nil may be left out.
    static constexpr int kMinArgs = [] {
        [[maybe_unused]] int consumed = 0;
        int required = 0;
        ((consumed += Param<P>::kConsumes, required = Param<P>::kConsumes && !Param<P>::kNullable ? consumed : required), ...);
        return required;
    }();
    // Lua argument position of each parameter, counted from the first.
    static constexpr std::array<int, kCount> kOffsets = [] {
        std::array<int, kCount> offsets{};
        [[maybe_unused]] int consumed = 0;
        [[maybe_unused]] std::size_t i = 0;
        ((offsets[i++] = consumed, consumed += Param<P>::kConsumes), ...);
        return offsets;
    }();

    template <class F>
    static int Call(lua_State* L, F& f, int base)
    {
        std::array<int, kCount> index{};
        for (std::size_t i = 0; i < kCount; ++i)
            index[i] = base + kOffsets[i];
        return CallAt(L, f, index);
    }

    // Calls f with parameter i converted from the Lua value at index[i].
    template <class F>
    static int CallAt(lua_State* L, F& f, [[maybe_unused]] const std::array<int, kCount>& index)
    {
        return [&]<std::size_t... I>(std::index_sequence<I...>) {
            std::tuple<typename Param<P>::Holder...> held{Param<P>::Fetch(L, index[I])...};
            int results = 0;
            if constexpr (std::is_void_v<R>)
                std::invoke(f, Param<P>::Pass(std::get<I>(held))...);
            else
                results = PushReturn(L, std::invoke(f, Param<P>::Pass(std::get<I>(held))...));
            ((results += Param<P>::PushBack(L, std::get<I>(held))), ...);
            return results;
        }(std::index_sequence_for<P...>{});
    }

    // How well the nargs Lua arguments from base fit; -1 when one does not convert.
    static int Score(lua_State* L, int base, int nargs)
    {
        int total = 0;
        bool fits = true;
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            ((fits = fits && Fits<P>(L, base, nargs, kOffsets[I], total)), ...);
        }(std::index_sequence_for<P...>{});
        return fits ? total : -1;
    }

    template <class Q>
    static bool Fits(lua_State* L, int base, int nargs, int offset, int& total)
    {
        if constexpr (Param<Q>::kConsumes == 0) {
            return true;
        } else {
            if (offset >= nargs)
                return Param<Q>::kNullable;
            int score = Param<Q>::Match(L, base + offset);
            total += score;
            return score > 0;
        }
    }
};

// A stateless callable's C function of its own, which calls it without its box; boxed points to the flag that
// sends that function's calls through the box once overloads are added to one of its closures.
struct DirectEntry {
    lua_CFunction function = nullptr;
    bool* boxed = nullptr;
};

// One overload of a Lua-callable function.
class Overload {
public:
    // Runs the overload with the Lua arguments from base; returns the number of results pushed. A plain
    // function pointer rather than a virtual call: the function box keeps it beside the overload, which
    // saves the loads of a virtual dispatch on every call.
    using Caller = int (*)(Overload& overload, lua_State* L, int base);

    Overload(Caller caller, int minArgs, int maxArgs, DirectEntry direct = {})
        : m_caller(caller), m_minArgs(minArgs), m_maxArgs(maxArgs), m_direct(direct)
    {
    }
    virtual ~Overload() = default;
    int Call(lua_State* L, int base) { return m_caller(*this, L, base); }
    virtual int Score(lua_State* L, int base, int nargs) const = 0;
    Caller CallerOf() const noexcept { return m_caller; }
    int MinArgs() const noexcept { return m_minArgs; }
    int MaxArgs() const noexcept { return m_maxArgs; }
    lua_CFunction DirectFunction() const noexcept { return m_direct.function; }
    void LeaveDirect() const noexcept
    {
        if (m_direct.boxed)
            *m_direct.boxed = true;
    }

private:
    Caller m_caller;
    int m_minArgs;
    int m_maxArgs;
    DirectEntry m_direct;
};

// Dispatches through the function box that is the closure's upvalue (checked before use).
int CallFunctionBox(lua_State* L);

// Captureless lambdas and other empty function objects: made anew for each call, they need no box.
template <class F>
concept Stateless = std::is_empty_v<F> && std::is_default_constructible_v<F> && std::is_trivially_copyable_v<F>;

// The C function of a stateless callable, taking its arguments from 1: its calls never read the closure's upvalue
// (the box), unless an overload was added to a function made over F.
template <class F, class Calls>
struct DirectCall {
    static inline bool s_boxed = false;

    static int Run(lua_State* L)
    {
        if (s_boxed) [[unlikely]]
            return CallFunctionBox(L);
        F f{};
        return Calls::Call(L, f, 1);
    }
};

template <class F, class R, class List>
class CallableOverload final : public Overload {
public:
    using Calls = Invoker<R, List>;
    explicit CallableOverload(F f) : Overload(&Run, Calls::kMinArgs, Calls::kMaxArgs, DirectOf()), m_f(std::move(f)) {}
    int Score(lua_State* L, int base, int nargs) const override { return Calls::Score(L, base, nargs); }

private:
    static int Run(Overload& overload, lua_State* L, int base)
    {
        return Calls::Call(L, static_cast<CallableOverload&>(overload).m_f, base);
    }

    static DirectEntry DirectOf()
    {
        if constexpr (Stateless<F>)
            return {&Guarded<&DirectCall<F, Calls>::Run>, &DirectCall<F, Calls>::s_boxed};
        else
            return {};
    }

    F m_f;
};

// int f(lua_State*): works the stack itself and returns its result count; fits any arguments, last.
template <class F>
class RawOverload final : public Overload {
public:
    explicit RawOverload(F f) : Overload(&Run, 0, std::numeric_limits<int>::max()), m_f(std::move(f)) {}
    int Score(lua_State*, int, int) const override { return 0; }

private:
    static int Run(Overload& overload, lua_State* L, int) { return static_cast<RawOverload&>(overload).m_f(L); }

    F m_f;
};

template <class F>
concept RawFunction = std::is_same_v<typename Signature<F>::Result, int> &&
                      std::is_same_v<typename Signature<F>::Params, TypeList<lua_State*>>;

template <class F>
std::unique_ptr<Overload> MakeOverload(F f)
{
    using Sig = Signature<F>;
    if constexpr (RawFunction<F>)
        return std::make_unique<RawOverload<F>>(std::move(f));
    else
        return std::make_unique<CallableOverload<F, typename Sig::Result, typename Sig::Params>>(std::move(f));
}

// An overload whose first parameter is the object of class T.
template <class T, class F>
std::unique_ptr<Overload> MakeMethodOverload(F f)
{
    using Sig = Signature<F>;
    using Params = typename WithSelf<T, typename Sig::Params>::Type;
    return std::make_unique<CallableOverload<F, typename Sig::Result, Params>>(std::move(f));
}

// The userdata behind every Lua closure of a host function: its overloads and its name for messages.
struct FunctionBox {
    FunctionBox(std::string boxName, int firstArg, std::unique_ptr<Overload> overload);

    const void* tag; // marks the userdata as a function box: a closure checks its upvalue before use

    // The one overload of a function whose arguments start at 1, called without choosing; null otherwise.
    Overload::Caller direct = nullptr;
    Overload* directOverload = nullptr;

    std::string name;
    int base = 1; // 2 for constructors, which Lua calls with the class table first
    // "__eq": values it does not take (another type, a destroyed object) compare unequal, as in plain Lua.
    bool equality = false;
    std::vector<std::unique_ptr<Overload>> overloads;

    void Add(std::unique_ptr<Overload> overload);
    // Chooses the overload and runs it.
    int Invoke(lua_State* L);
};

// Pushes a new closure over a function box with one overload.
void PushFunctionBox(lua_State* L, std::string name, int base, std::unique_ptr<Overload> overload);
// Adds an overload to the host function closure at index; throws std::logic_error when it is not one.
void AddOverload(lua_State* L, int index, std::unique_ptr<Overload> overload);

template <class F>
void PushFunction(lua_State* L, F f, std::string name)
{
    PushFunctionBox(L, std::move(name), 1, MakeOverload(std::move(f)));
}

// A Lua function held as a host callback.
template <class R, class... A>
struct LuaCallback {
    Function function;
    R operator()(A... args) const { return function.template Call<R>(std::forward<A>(args)...); }
};

} // namespace detail

// A callback: a Lua function passed in becomes a std::function over a function handle (and goes back to
// Lua as that same function); nil is an empty std::function.
template <class R, class... A>
struct Stack<std::function<R(A...)>> {
    using Callback = detail::LuaCallback<R, A...>;
    static constexpr bool kNullable = true;
    static void Push(lua_State* L, const std::function<R(A...)>& value)
    {
        if (!value)
            lua_pushnil(L);
        else if (const Callback* callback = value.template target<Callback>())
            callback->function.Push(L);
        else
            detail::PushFunction(L, value, "callback");
    }
    static std::function<R(A...)> Check(lua_State* L, int index)
    {
        Function function = Stack<Function>::Check(L, index);
        if (!function)
            return {};
        return Callback{std::move(function)};
    }
    static int Match(lua_State* L, int index) { return Stack<Function>::Match(L, index); }
};

} // namespace interop
