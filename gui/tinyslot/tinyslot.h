#pragma once
// Signal/slot templates. Every template takes four argument types; `void`
// stands for "no argument", so signal<> has none and signal<T*> has one.
// Single-threaded: reference counts are plain ints.
#include <algorithm>
#include <tuple>
#include <type_traits>
#include <vector>

namespace tinyslot {

namespace detail {

// The argument list of A1-A4 without the `void` placeholders.
template <class List, class... Rest>
struct strip_void;
template <class... Kept>
struct strip_void<std::tuple<Kept...>> {
    using type = std::tuple<Kept...>;
};
template <class... Kept, class Head, class... Rest>
struct strip_void<std::tuple<Kept...>, Head, Rest...> {
    using type = typename std::conditional_t<std::is_void_v<Head>,
                                             strip_void<std::tuple<Kept...>, Rest...>,
                                             strip_void<std::tuple<Kept..., Head>, Rest...>>::type;
};

template <class A1, class A2, class A3, class A4>
using args_of = typename strip_void<std::tuple<>, A1, A2, A3, A4>::type;

template <class Args>
struct callable;
template <class... Ts>
struct callable<std::tuple<Ts...>> {
    virtual ~callable() = default;
    virtual void operator()(Ts... args) = 0;
};

}  // namespace detail

template <class A1 = void, class A2 = void, class A3 = void, class A4 = void>
class connection_base {
public:
    virtual ~connection_base() = default;
};

// A connection that can be called with the signal's arguments.
template <class A1 = void, class A2 = void, class A3 = void, class A4 = void>
class sconnection : public connection_base<A1, A2, A3, A4>,
                    public detail::callable<detail::args_of<A1, A2, A3, A4>> {};

namespace detail {

template <class T, class M, class Base, class Args>
class mem_call;
template <class T, class M, class Base, class... Ts>
class mem_call<T, M, Base, std::tuple<Ts...>> : public Base {
public:
    mem_call(T* object, M member) : object_(object), member_(member) {}
    void operator()(Ts... args) override { (object_->*member_)(args...); }

private:
    T* object_;
    M member_;
};

template <class First, class Inner, class Base, class Args>
class drop_first;
template <class First, class Inner, class Base, class... Ts>
class drop_first<First, Inner, Base, std::tuple<Ts...>> : public Base {
public:
    explicit drop_first(Inner* inner) : inner_(inner) {}
    ~drop_first() override { delete inner_; }
    drop_first(const drop_first&) = delete;
    drop_first& operator=(const drop_first&) = delete;
    void operator()(First, Ts... args) override { (*inner_)(args...); }

private:
    Inner* inner_;
};

}  // namespace detail

// Calls a `void` member function M of T on one object.
template <class T, class M, class A1 = void, class A2 = void, class A3 = void, class A4 = void>
class connection_mem
    : public detail::mem_call<T, M, sconnection<A1, A2, A3, A4>, detail::args_of<A1, A2, A3, A4>> {
public:
    using detail::mem_call<T, M, sconnection<A1, A2, A3, A4>,
                           detail::args_of<A1, A2, A3, A4>>::mem_call;
};

// Drops the first argument and calls an owned connection over the rest.
template <class A1, class A2 = void, class A3 = void, class A4 = void>
class connection_ign1
    : public detail::drop_first<A1, sconnection<A2, A3, A4>, sconnection<A1, A2, A3, A4>,
                                detail::args_of<A2, A3, A4, void>> {
public:
    using detail::drop_first<A1, sconnection<A2, A3, A4>, sconnection<A1, A2, A3, A4>,
                             detail::args_of<A2, A3, A4, void>>::drop_first;
};

// Shared, reference-counted handle to one connection.
template <class A1 = void, class A2 = void, class A3 = void, class A4 = void>
class connection {
public:
    using slot_type = sconnection<A1, A2, A3, A4>;

    connection() = default;
    explicit connection(slot_type* slot) : block_(new block{slot, 1, true}) {}
    connection(const connection& other) : block_(other.block_) {
        if (block_) ++block_->refs;
    }
    connection(connection&& other) noexcept : block_(other.block_) { other.block_ = nullptr; }
    connection& operator=(const connection& other) {
        if (block_ != other.block_) {
            connection copy(other);
            std::swap(block_, copy.block_);
        }
        return *this;
    }
    connection& operator=(connection&& other) noexcept {
        if (this != &other) {
            release();
            std::swap(block_, other.block_);
        }
        return *this;
    }
    ~connection() { release(); }

    void release() {
        if (!block_) return;
        if (--block_->refs == 0) {
            delete block_->slot;
            delete block_;
        }
        block_ = nullptr;
    }

    bool empty() const { return block_ == nullptr; }
    int refs() const { return block_ ? block_->refs : 0; }
    slot_type* get() const { return block_ ? block_->slot : nullptr; }
    // Whether some signal still holds this connection.
    bool connected() const { return block_ && block_->connected; }

    friend bool operator==(const connection& a, const connection& b) { return a.get() == b.get(); }
    friend bool operator!=(const connection& a, const connection& b) { return !(a == b); }

private:
    template <class, class, class, class>
    friend class signal;

    struct block {
        slot_type* slot;
        int refs;
        bool connected;
    };
    void markDisconnected() const {
        if (block_) block_->connected = false;
    }

    block* block_ = nullptr;
};

template <class A1 = void, class A2 = void, class A3 = void, class A4 = void>
class signal {
public:
    using connection_type = connection<A1, A2, A3, A4>;
    using slot_type = typename connection_type::slot_type;

    signal() = default;
    signal(const signal&) = delete;
    signal& operator=(const signal&) = delete;
    ~signal() {
        for (connection_type& c : connections_) c.markDisconnected();
    }

    // Takes ownership of the slot; the caller keeps the returned handle.
    connection_type connect(slot_type* slot) {
        connection_type handle(slot);
        connections_.push_back(handle);
        return handle;
    }

    void disconnect(const connection_type& handle) {
        if (handle.empty()) return;
        auto end = std::remove(connections_.begin(), connections_.end(), handle);
        if (end == connections_.end()) return;
        connections_.erase(end, connections_.end());
        handle.markDisconnected();
    }

    // Calls every connection of a snapshot taken first, so a slot may connect
    // or disconnect (even destroy its view) while being told; a connection
    // disconnected during the emission is not called any more.
    template <class... Args>
    void emit(Args&&... args) {
        if (connections_.empty()) return;
        std::vector<connection_type> snapshot(connections_);
        for (connection_type& c : snapshot)
            if (c.connected()) (*c.get())(args...);
    }

    std::size_t size() const { return connections_.size(); }
    bool empty() const { return connections_.empty(); }

private:
    std::vector<connection_type> connections_;
};

}  // namespace tinyslot
