#pragma once
// The one error shape at module boundaries: a value, or why there is none. A failure carries two
// texts, in the string type of its module (QString where the texts are UTF-16, UTF-8 std::string in
// the libraries without Qt):
// - `text`, the one member-facing text: Korean, shown as it is; empty where the module words none
//   and its caller shows a fixed text of its own;
// - `reason`, one line for error.log (and for the command-line tool's error output), never worded
//   for the member.
// Results that carry more than a value (a status with data) name their error.log line `reason` too.
// C++20 has no std::expected; this is the part of it we use.

#include <cassert>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace base {

// Why an operation gave no value.
template <typename Text> struct Failure {
    Text text;   // for the member; may be empty
    Text reason; // for error.log
};

// A failure the member is told of.
template <typename Text> Failure<Text> Fail(Text text, Text reason = Text())
{
    return Failure<Text>{std::move(text), std::move(reason)};
}

// A failure with nothing worded for the member: the caller shows its own text, or none.
template <typename Text> Failure<Text> Because(Text reason)
{
    return Failure<Text>{Text(), std::move(reason)};
}

template <typename T, typename Text = std::string> class [[nodiscard]] Expected {
public:
    Expected(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
    Expected(Failure<Text> failure) : m_state(std::in_place_index<1>, std::move(failure)) {}

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }

    // Only when ok().
    T& value() &
    {
        assert(ok());
        return std::get<0>(m_state);
    }
    const T& value() const&
    {
        assert(ok());
        return std::get<0>(m_state);
    }
    T&& value() &&
    {
        assert(ok());
        return std::get<0>(std::move(m_state));
    }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    // The value, or `fallback` when there is none.
    T value_or(T fallback) const& { return ok() ? std::get<0>(m_state) : std::move(fallback); }

    // Only when !ok().
    const Text& text() const
    {
        assert(!ok());
        return std::get<1>(m_state).text;
    }
    const Text& reason() const
    {
        assert(!ok());
        return std::get<1>(m_state).reason;
    }

private:
    std::variant<T, Failure<Text>> m_state;
};

// An operation that gives nothing but success or its failure.
template <typename Text> class [[nodiscard]] Expected<void, Text> {
public:
    Expected() = default;
    Expected(Failure<Text> failure) : m_failure(std::move(failure)) {}

    bool ok() const { return !m_failure.has_value(); }
    explicit operator bool() const { return ok(); }
    // Only when !ok().
    const Text& text() const
    {
        assert(!ok());
        return m_failure->text;
    }
    const Text& reason() const
    {
        assert(!ok());
        return m_failure->reason;
    }

private:
    std::optional<Failure<Text>> m_failure;
};

} // namespace base
