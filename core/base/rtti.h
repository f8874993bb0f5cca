#pragma once

namespace TS50 {

// The engine's own class identity. A class id is the address of a function that belongs to one class alone:
// the class's factory for classes made by type name, otherwise a static function that returns its own
// address. Ids are only compared for equality.
using TClassId = void (*)();

template <class Fn>
TClassId MakeClassId(Fn* function) {
    return reinterpret_cast<TClassId>(function);
}

// The object as a T when it IsKindOf T's class id, else null; null stays null.
template <class T, class U>
T* CheckedCast(U* object) {
    return object && object->IsKindOf(T::ClassId()) ? static_cast<T*>(object) : nullptr;
}

template <class T, class U>
const T* CheckedCast(const U* object) {
    return object && object->IsKindOf(T::ClassId()) ? static_cast<const T*>(object) : nullptr;
}

}  // namespace TS50

// One line in a class body declares its identity; each opens a public section. The root of a family gets the
// virtual operations GetClassName, IsKindOf and IsA (IsA answers as IsKindOf) and declares its own virtual
// destructor; a subclass accepts its own id, then its base's ids in order up to the root.
//
//   class TSprite { TS_DECLARE_ROOT_CLASS(TSprite) ... };
//   class TAnimatedSprite : public TSprite { TS_DECLARE_CLASS(TAnimatedSprite, TSprite) ... };
//   class TText : public TWindow { TS_DECLARE_CLASS_FACTORY(TText, TWindow, Create) ... static TWindow* Create(); };

#define TS_DECLARE_ROOT_CLASS(Class) TS_DECLARE_ROOT_CLASS_FACTORY(Class, ClassId)

// The class id is the address of factory: a function of the class's own (a static member or a free function).
#define TS_DECLARE_ROOT_CLASS_FACTORY(Class, factory)                                   \
public:                                                                                 \
    static ::TS50::TClassId ClassId() { return ::TS50::MakeClassId(&factory); }         \
    virtual const char* GetClassName() const { return #Class; }                         \
    virtual bool IsKindOf(::TS50::TClassId id) const { return id == Class::ClassId(); } \
    virtual bool IsA(::TS50::TClassId id) const { return IsKindOf(id); }

#define TS_DECLARE_CLASS(Class, Base) TS_DECLARE_CLASS_FACTORY(Class, Base, ClassId)

#define TS_DECLARE_CLASS_FACTORY(Class, Base, factory)                                                         \
public:                                                                                                        \
    static ::TS50::TClassId ClassId() { return ::TS50::MakeClassId(&factory); }                                \
    const char* GetClassName() const override { return #Class; }                                               \
    bool IsKindOf(::TS50::TClassId id) const override { return id == Class::ClassId() || Base::IsKindOf(id); } \
    bool IsA(::TS50::TClassId id) const override { return IsKindOf(id); }
