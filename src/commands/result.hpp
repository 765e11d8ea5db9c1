#pragma once
// A value or a failure of type E (by default a plain text). Result<void, E> is a step that gives
// nothing back but may fail.
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace scriptory {

template <class T, class E = std::string>
class Result {
public:
    Result(T value) : data_(std::in_place_index<0>, std::move(value)) {}
    static Result failure(E error) { return Result(std::in_place_index<1>, std::move(error)); }

    bool ok() const { return data_.index() == 0; }
    explicit operator bool() const { return ok(); }
    T& value() { return std::get<0>(data_); }
    const T& value() const { return std::get<0>(data_); }
    const E& error() const { return std::get<1>(data_); }

private:
    template <std::size_t I, class V>
    Result(std::in_place_index_t<I> tag, V&& v) : data_(tag, std::forward<V>(v)) {}
    std::variant<T, E> data_;
};

template <class E>
class Result<void, E> {
public:
    Result() = default;
    static Result success() { return Result(); }
    static Result failure(E error) {
        Result failed;
        failed.error_.emplace(std::move(error));
        return failed;
    }

    bool ok() const { return !error_.has_value(); }
    explicit operator bool() const { return ok(); }
    const E& error() const { return error_.value(); }

private:
    std::optional<E> error_;
};

}  // namespace scriptory
