#pragma once
// The one error shape at module boundaries: a value, or why there is none. The failure carries
// one text, `text`, in the form the module's callers show (QString where the texts are UTF-16,
// UTF-8 std::string in the libraries without Qt): the member-facing Korean text where the module
// words one, otherwise the reason the caller writes into error.log beside a fixed text of its own.
// A module documents which, once, in its header. C++20 has no std::expected; this is the part of it
// we use.

#include <cassert>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace base {

// Why an operation gave no value.
template <typename Text> struct Failure {
    Text text;
};

template <typename Text> Failure<Text> Fail(Text text)
{
    return Failure<Text>{std::move(text)};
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

private:
    std::optional<Failure<Text>> m_failure;
};

} // namespace base
