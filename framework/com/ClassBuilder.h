// A device class written as its member rows: each row names a member and the device's member
// function behind it, and the parameter and result types come from that function's signature.
//
//   auto cls = com::ClassBuilder<RotatorDevice>(progId, device)
//                  .Get("Connected", &RotatorDevice::Connected)        // bool Connected()
//                  .Let("Connected", &RotatorDevice::SetConnected)     // void SetConnected(bool)
//                  .Call("Move", &RotatorDevice::Move)                 // void Move(double)
//                  .OnCreate([&] { texts.SetLanguage(language.CurrentLanguage()); })
//                  .Build();
//
// C++ type            ValueType
//   bool              Bool
//   int16_t           Int16
//   int32_t           Int32
//   double            Double
//   float             Double (results only: widened to double)
//   QString           String
//   void              Empty (results only)
//   QList<T>, std::vector<T>   the array of T, for T one of bool, int16_t, int32_t, double,
//                              QString (QStringList is QList<QString>)
// Parameters are taken by value or by const reference; results by value or const reference.
//
// A Get returns a value; its parameters, if any, are index parameters. A Let returns nothing;
// its last parameter is the new value, the ones before it index parameters. A Call may take and
// return anything above. Const and non-const member functions both fit.
//
// The device is process-wide: every client object runs the rows on the same `device`, which
// must outlive the class. A KorvexError thrown by a member function reaches the client as it
// is (see Dispatch.h).
#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "framework/com/DeviceClass.h"

namespace korvex::com {

namespace builder {

// The wire form of a C++ type: its ValueType, how a converted argument (see ValueType.h)
// becomes a C++ value and how a C++ result becomes a QVariant. No specialization: not a type
// the bus carries.
template <class T>
struct Wire {
    static constexpr bool kKnown = false;
    static constexpr bool kParam = false;
    static constexpr ValueType kType = ValueType::Empty;
};

template <class T, ValueType V>
struct Scalar {
    static constexpr bool kKnown = true;
    static constexpr bool kParam = true;
    static constexpr ValueType kType = V;
    static T FromArg(const QVariant& arg) { return arg.value<T>(); }
    static QVariant ToResult(const T& value) { return QVariant::fromValue(value); }
};

template <>
struct Wire<bool> : Scalar<bool, ValueType::Bool> {};
template <>
struct Wire<int16_t> : Scalar<int16_t, ValueType::Int16> {};
template <>
struct Wire<int32_t> : Scalar<int32_t, ValueType::Int32> {};
template <>
struct Wire<double> : Scalar<double, ValueType::Double> {};
template <>
struct Wire<QString> : Scalar<QString, ValueType::String> {};

// A double argument narrowed to float could overflow; float is for results.
template <>
struct Wire<float> {
    static constexpr bool kKnown = true;
    static constexpr bool kParam = false;
    static constexpr ValueType kType = ValueType::Double;
    static QVariant ToResult(float value) { return QVariant(static_cast<double>(value)); }
};

constexpr ValueType ArrayOf(ValueType element) {
    switch (element) {
        case ValueType::Bool:
            return ValueType::BoolArray;
        case ValueType::Int16:
            return ValueType::Int16Array;
        case ValueType::Int32:
            return ValueType::Int32Array;
        case ValueType::Double:
            return ValueType::DoubleArray;
        case ValueType::String:
            return ValueType::StringArray;
        default:
            return ValueType::Empty;
    }
}

template <class E>
constexpr bool kArrayElement = Wire<E>::kKnown && !std::is_same_v<E, float>;

template <class E>
requires kArrayElement<E>
struct Wire<QList<E>> {
    static constexpr bool kKnown = true;
    static constexpr bool kParam = true;
    static constexpr ValueType kType = ArrayOf(Wire<E>::kType);
    static QList<E> FromArg(const QVariant& arg) { return arg.value<QList<E>>(); }
    static QVariant ToResult(const QList<E>& value) { return QVariant::fromValue(value); }
};

template <class E>
requires kArrayElement<E>
struct Wire<std::vector<E>> {
    static constexpr bool kKnown = true;
    static constexpr bool kParam = true;
    static constexpr ValueType kType = ArrayOf(Wire<E>::kType);
    static std::vector<E> FromArg(const QVariant& arg) {
        const QList<E> list = arg.value<QList<E>>();
        return std::vector<E>(list.begin(), list.end());
    }
    static QVariant ToResult(const std::vector<E>& value) {
        return QVariant::fromValue(QList<E>(value.begin(), value.end()));
    }
};

// A parameter as declared (T or const T&) and the type it is passed as.
template <class P>
using Plain = std::remove_cvref_t<P>;

template <class P>
constexpr bool kParamFits = Wire<Plain<P>>::kKnown&& Wire<Plain<P>>::kParam &&
                            (!std::is_reference_v<P> ||
                             std::is_const_v<std::remove_reference_t<P>>);

template <class R>
constexpr bool kResultFits = std::is_void_v<R> || Wire<Plain<R>>::kKnown;

// The parts of a pointer to member function.
template <class F>
struct Signature;

template <class C, class R, class... P>
struct SignatureOf {
    using Class = C;
    using Result = R;
    using Params = std::tuple<P...>;
    static constexpr size_t kArity = sizeof...(P);
    static std::vector<ValueType> ParamTypes() { return {Wire<Plain<P>>::kType...}; }
    static constexpr bool kParamsFit = (kParamFits<P> && ...);
};

template <class C, class R, class... P>
struct Signature<R (C::*)(P...)> : SignatureOf<C, R, P...> {};
template <class C, class R, class... P>
struct Signature<R (C::*)(P...) const> : SignatureOf<C, R, P...> {};
template <class C, class R, class... P>
struct Signature<R (C::*)(P...) noexcept> : SignatureOf<C, R, P...> {};
template <class C, class R, class... P>
struct Signature<R (C::*)(P...) const noexcept> : SignatureOf<C, R, P...> {};

template <class S>
ValueType ResultType() {
    if constexpr (std::is_void_v<typename S::Result>) {
        return ValueType::Empty;
    } else {
        return Wire<Plain<typename S::Result>>::kType;
    }
}

// Argument I of a member function of signature S, from the converted arguments.
template <class S, size_t I>
auto Arg(Args args) {
    return Wire<Plain<std::tuple_element_t<I, typename S::Params>>>::FromArg(args[I]);
}

template <class S, class Device, class F, size_t... I>
QVariant Run(Device& device, F function, Args args, std::index_sequence<I...>) {
    using Result = typename S::Result;
    if constexpr (std::is_void_v<Result>) {
        (device.*function)(Arg<S, I>(args)...);
        return QVariant();
    } else {
        return Wire<Plain<Result>>::ToResult((device.*function)(Arg<S, I>(args)...));
    }
}

}  // namespace builder

template <class Device>
class ClassBuilder {
  public:
    ClassBuilder(QString progId, Device& device)
        : cls_(std::make_shared<DeviceClass>()), device_(&device) {
        cls_->progId = std::move(progId);
    }

    template <class F>
    ClassBuilder& Get(QString name, F function) {
        using S = Checked<F>;
        static_assert(!std::is_void_v<typename S::Result>, "a get returns a value");
        cls_->members.Get(std::move(name), S::ParamTypes(), builder::ResultType<S>(),
                          Bind<S>(function));
        return *this;
    }

    template <class F>
    ClassBuilder& Let(QString name, F function) {
        using S = Checked<F>;
        static_assert(std::is_void_v<typename S::Result>, "a let returns nothing");
        static_assert(S::kArity >= 1, "a let takes the new value as its last parameter");
        cls_->members.Let(std::move(name), S::ParamTypes(), Bind<S>(function));
        return *this;
    }

    template <class F>
    ClassBuilder& Call(QString name, F function) {
        using S = Checked<F>;
        cls_->members.Call(std::move(name), S::ParamTypes(), builder::ResultType<S>(),
                           Bind<S>(function));
        return *this;
    }

    // The creation hook, run once per client object. `hook` either returns nothing (the object
    // is a plain DeviceObject) or returns the object (std::unique_ptr to a DeviceObject). It may
    // throw korvex::KorvexError to refuse the creation.
    template <class F>
    ClassBuilder& OnCreate(F hook) {
        if constexpr (std::is_void_v<std::invoke_result_t<F&>>) {
            cls_->create = [hook = std::move(hook)]() mutable -> std::unique_ptr<DeviceObject> {
                hook();
                return std::make_unique<DeviceObject>();
            };
        } else {
            cls_->create = std::move(hook);
        }
        return *this;
    }

    // The class; the builder is empty afterwards.
    std::shared_ptr<const DeviceClass> Build() { return std::move(cls_); }

  private:
    // The signature of F, refused at compile time when the bus cannot carry it.
    template <class F>
    struct Checked : builder::Signature<F> {
        using S = builder::Signature<F>;
        static_assert(std::is_base_of_v<typename S::Class, Device>,
                      "the member function belongs to another class than the device");
        static_assert(S::kParamsFit,
                      "a parameter type has no ValueType (see ClassBuilder.h); "
                      "float parameters and non-const references are not accepted");
        static_assert(builder::kResultFits<typename S::Result>,
                      "the result type has no ValueType (see ClassBuilder.h)");
    };

    template <class S, class F>
    Handler Bind(F function) {
        return [device = device_, function](DeviceObject&, Args args) -> QVariant {
            return builder::Run<S>(*device, function, args, std::make_index_sequence<S::kArity>{});
        };
    }

    std::shared_ptr<DeviceClass> cls_;
    Device* device_;
};

}  // namespace korvex::com
