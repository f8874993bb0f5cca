#pragma once

#include <cassert>
#include <cstddef>
#include <functional>
#include <list>
#include <memory>
#include <vector>

template <typename T>
class TVtVectorList;
template <typename T>
class TVtVectorListIter;

namespace TS50 {

// The order TVtList::Sort uses: the element's less-than; plain pointers by address, shared references by owner
// (two references to one object are equal). Element types with an order of their own specialise it.
template <typename T>
struct TVtListLess {
    bool operator()(const T& a, const T& b) const { return a < b; }
};
template <typename U>
struct TVtListLess<U*> {
    bool operator()(U* a, U* b) const { return std::less<U*>()(a, b); }
};
template <typename U>
struct TVtListLess<std::shared_ptr<U>> {
    bool operator()(const std::shared_ptr<U>& a, const std::shared_ptr<U>& b) const { return a.owner_before(b); }
};

// An ordered collection of T behind one interface, so that a class can hand out a list without saying how it is
// stored. Mutating operations answer whether they were carried out: a kind that does not support one refuses it
// with false and leaves the list unchanged. Iteration goes through heap iterator objects held by TIterator
// handles; a list and its iterators are used by one thread at a time.
template <typename T>
class TVtList {
public:
    // A position in one list; each concrete list has a forward and a reverse kind.
    class TIteratorData {
    public:
        virtual TIteratorData* Clone() const = 0;
        virtual ~TIteratorData() = default;
        virtual const T& Get() const = 0;
        virtual T& Get() = 0;
        // One step in the iterator's own direction, and one step against it.
        virtual void Next() = 0;
        virtual void Prev() = 0;
        // Same position; false for iterators of different lists or kinds.
        virtual bool Equals(const TIteratorData& other) const = 0;
    };

    // Value handle owning one iterator object; copies clone it.
    class TIterator {
    public:
        TIterator() : mData(nullptr) {}
        explicit TIterator(TIteratorData* data) : mData(data) {}
        TIterator(const TIterator& other) : mData(other.mData ? other.mData->Clone() : nullptr) {}
        TIterator& operator=(const TIterator& other) {
            if (this != &other) {
                TIteratorData* copy = other.mData ? other.mData->Clone() : nullptr;
                delete mData;
                mData = copy;
            }
            return *this;
        }
        ~TIterator() { delete mData; }

        TIterator& operator++() {
            mData->Next();
            return *this;
        }
        TIterator& operator--() {
            mData->Prev();
            return *this;
        }
        // A handle at the old position; this one moves on.
        TIterator operator++(int) {
            TIterator old(*this);
            mData->Next();
            return old;
        }
        T& operator*() const { return mData->Get(); }
        T* operator->() const { return &mData->Get(); }
        bool operator==(const TIterator& other) const {
            if (!mData || !other.mData) return mData == other.mData;
            return mData->Equals(*other.mData);
        }
        bool operator!=(const TIterator& other) const { return !(*this == other); }
        // Array lists only: n elements forward, stopping at the end.
        TIterator& operator+=(std::size_t n);

        TIteratorData* Data() const { return mData; }

    private:
        TIteratorData* mData;
    };

    // The first and the last element; the list must not be empty.
    virtual T& Front() {
        TIterator it = Begin();
        return *it;
    }
    virtual T& Back() {
        TIterator it = End();
        --it;
        return *it;
    }
    virtual TIterator Begin() const = 0;
    virtual TIterator Begin() = 0;
    virtual TIterator End() const = 0;
    virtual TIterator End() = 0;
    // Reverse iterators: RBegin at the last element, REnd one before the first.
    virtual TIterator RBegin() const = 0;
    virtual TIterator RBegin() = 0;
    virtual TIterator REnd() const = 0;
    virtual TIterator REnd() = 0;
    // Inserts a copy of value before where, a forward iterator of this list.
    virtual bool Insert(const TIterator& where, const T& value) = 0;
    virtual bool IsEmpty() const = 0;
    virtual bool PushBack(const T& value) = 0;
    virtual bool PushFront(const T& value) = 0;
    // Popping an empty list changes nothing and succeeds.
    virtual bool PopBack() = 0;
    virtual bool PopFront() = 0;
    // Removes the element at where, a forward iterator of this list; where then designates the element that
    // followed (or the end). False for the end position or an iterator of another list.
    virtual bool Erase(TIterator& where) = 0;
    virtual bool Clear() = 0;
    // Stable sort by TVtListLess<T>.
    virtual bool Sort() = 0;
    // Appends copies of other's elements in order, stopping at the first refused one; the list may be of any kind.
    // Appending a list to itself appends a copy of its elements as they were.
    virtual bool Append(const TVtList& other) {
        if (&other == this) {
            std::vector<T> snapshot;
            for (TIterator it = other.Begin(); it != other.End(); ++it) snapshot.push_back(*it);
            for (const T& value : snapshot)
                if (!PushBack(value)) return false;
            return true;
        }
        for (TIterator it = other.Begin(); it != other.End(); ++it)
            if (!PushBack(*it)) return false;
        return true;
    }
    virtual unsigned Size() const = 0;
    // 0 for a linked list, 1 for an array list.
    virtual int GetKind() const = 0;
    virtual ~TVtList() = default;
};

template <typename T>
class TVtLinkList;

// Forward position in a linked list: a node, the list's sentinel for End.
template <typename T>
class TVtLinkListIter : public TVtList<T>::TIteratorData {
public:
    using Node = typename std::list<T>::iterator;
    TVtLinkListIter(const TVtLinkList<T>* list, Node node) : mList(list), mNode(node) {}

    TVtLinkListIter* Clone() const override { return new TVtLinkListIter(*this); }
    const T& Get() const override { return *mNode; }
    T& Get() override { return *mNode; }
    void Next() override { ++mNode; }
    void Prev() override { --mNode; }
    bool Equals(const typename TVtList<T>::TIteratorData& other) const override {
        auto* same = dynamic_cast<const TVtLinkListIter*>(&other);
        return same && same->mList == mList && same->mNode == mNode;
    }

    const TVtLinkList<T>* mList;
    Node mNode;
};

// Reverse position in a linked list: holds the node after the current element (RBegin the sentinel, REnd the
// first node).
template <typename T>
class TVtLinkListReverseIter : public TVtList<T>::TIteratorData {
public:
    using Node = typename std::list<T>::iterator;
    TVtLinkListReverseIter(const TVtLinkList<T>* list, Node node) : mList(list), mNode(node) {}

    TVtLinkListReverseIter* Clone() const override { return new TVtLinkListReverseIter(*this); }
    const T& Get() const override { return *std::prev(mNode); }
    T& Get() override { return *std::prev(mNode); }
    void Next() override { --mNode; }
    void Prev() override { ++mNode; }
    bool Equals(const typename TVtList<T>::TIteratorData& other) const override {
        auto* same = dynamic_cast<const TVtLinkListReverseIter*>(&other);
        return same && same->mList == mList && same->mNode == mNode;
    }

    const TVtLinkList<T>* mList;
    Node mNode;
};

// A list over a doubly linked ring of nodes. Positions stay valid through inserts and removals of other
// elements; the count is kept, so Size is constant time. Copying copies the elements.
template <typename T>
class TVtLinkList : public TVtList<T> {
public:
    using TIterator = typename TVtList<T>::TIterator;

    TVtLinkList() = default;
    TVtLinkList(const TVtLinkList& other) : TVtList<T>(), mNodes(other.mNodes) {}
    TVtLinkList& operator=(const TVtLinkList& other) {
        mNodes = other.mNodes;
        return *this;
    }

    TIterator Begin() const override { return Forward(Nodes().begin()); }
    TIterator Begin() override { return Forward(mNodes.begin()); }
    TIterator End() const override { return Forward(Nodes().end()); }
    TIterator End() override { return Forward(mNodes.end()); }
    TIterator RBegin() const override { return Reverse(Nodes().end()); }
    TIterator RBegin() override { return Reverse(mNodes.end()); }
    TIterator REnd() const override { return Reverse(Nodes().begin()); }
    TIterator REnd() override { return Reverse(mNodes.begin()); }

    bool Insert(const TIterator& where, const T& value) override {
        const TVtLinkListIter<T>* at = Own(where);
        if (!at) return false;
        mNodes.insert(at->mNode, value);
        return true;
    }
    bool IsEmpty() const override { return mNodes.empty(); }
    bool PushBack(const T& value) override {
        mNodes.push_back(value);
        return true;
    }
    bool PushFront(const T& value) override {
        mNodes.push_front(value);
        return true;
    }
    bool PopBack() override {
        if (!mNodes.empty()) mNodes.pop_back();
        return true;
    }
    bool PopFront() override {
        if (!mNodes.empty()) mNodes.pop_front();
        return true;
    }
    bool Erase(TIterator& where) override {
        auto* at = const_cast<TVtLinkListIter<T>*>(Own(where));
        if (!at || at->mNode == mNodes.end()) return false;
        at->mNode = mNodes.erase(at->mNode);
        return true;
    }
    bool Clear() override {
        mNodes.clear();
        return true;
    }
    bool Sort() override {
        mNodes.sort(TVtListLess<T>());
        return true;
    }
    unsigned Size() const override { return static_cast<unsigned>(mNodes.size()); }
    int GetKind() const override { return 0; }

private:
    // Iterators designate nodes that callers may change through them, also from a const list.
    std::list<T>& Nodes() const { return const_cast<std::list<T>&>(mNodes); }
    TIterator Forward(typename std::list<T>::iterator node) const {
        return TIterator(new TVtLinkListIter<T>(this, node));
    }
    TIterator Reverse(typename std::list<T>::iterator node) const {
        return TIterator(new TVtLinkListReverseIter<T>(this, node));
    }
    const TVtLinkListIter<T>* Own(const TIterator& where) const {
        auto* at = dynamic_cast<const TVtLinkListIter<T>*>(where.Data());
        return at && at->mList == this ? at : nullptr;
    }

    std::list<T> mNodes;
};

}  // namespace TS50

// Forward position in an array list: a pointer to an element, one past the last for End.
template <typename T>
class TVtVectorListIter : public TS50::TVtList<T>::TIteratorData {
public:
    TVtVectorListIter(const TVtVectorList<T>* list, T* at) : mList(list), mAt(at) {}

    TVtVectorListIter* Clone() const override { return new TVtVectorListIter(*this); }
    const T& Get() const override { return *mAt; }
    T& Get() override { return *mAt; }
    void Next() override { ++mAt; }
    void Prev() override { --mAt; }
    bool Equals(const typename TS50::TVtList<T>::TIteratorData& other) const override {
        auto* same = dynamic_cast<const TVtVectorListIter*>(&other);
        return same && same->mList == mList && same->mAt == mAt;
    }

    const TVtVectorList<T>* mList;
    T* mAt;
};

// Reverse position in an array list: a pointer one past the current element (RBegin holds end, REnd begin).
template <typename T>
class TVtVectorListReverseIter : public TS50::TVtList<T>::TIteratorData {
public:
    TVtVectorListReverseIter(const TVtVectorList<T>* list, T* after) : mList(list), mAfter(after) {}

    TVtVectorListReverseIter* Clone() const override { return new TVtVectorListReverseIter(*this); }
    const T& Get() const override { return mAfter[-1]; }
    T& Get() override { return mAfter[-1]; }
    void Next() override { --mAfter; }
    void Prev() override { ++mAfter; }
    bool Equals(const typename TS50::TVtList<T>::TIteratorData& other) const override {
        auto* same = dynamic_cast<const TVtVectorListReverseIter*>(&other);
        return same && same->mList == mList && same->mAfter == mAfter;
    }

    const TVtVectorList<T>* mList;
    T* mAfter;
};

// A list over a growable array. It refuses PushFront, PopFront and Sort. Any insert, push or erase may move the
// elements, so iterators taken before must not be used after it.
template <typename T>
class TVtVectorList : public TS50::TVtList<T> {
public:
    using TIterator = typename TS50::TVtList<T>::TIterator;

    TIterator Begin() const override { return Forward(First()); }
    TIterator Begin() override { return Forward(First()); }
    TIterator End() const override { return Forward(Last()); }
    TIterator End() override { return Forward(Last()); }
    TIterator RBegin() const override { return Reverse(Last()); }
    TIterator RBegin() override { return Reverse(Last()); }
    TIterator REnd() const override { return Reverse(First()); }
    TIterator REnd() override { return Reverse(First()); }

    bool Insert(const TIterator& where, const T& value) override {
        std::size_t index = 0;
        if (!IndexOf(where, &index)) return false;
        mItems.insert(mItems.begin() + static_cast<std::ptrdiff_t>(index), value);
        return true;
    }
    bool IsEmpty() const override { return mItems.empty(); }
    bool PushBack(const T& value) override {
        mItems.push_back(value);
        return true;
    }
    bool PushFront(const T&) override { return false; }
    bool PopBack() override {
        if (!mItems.empty()) mItems.pop_back();
        return true;
    }
    bool PopFront() override { return false; }
    bool Erase(TIterator& where) override {
        std::size_t index = 0;
        if (!IndexOf(where, &index) || index == mItems.size()) return false;
        mItems.erase(mItems.begin() + static_cast<std::ptrdiff_t>(index));
        static_cast<TVtVectorListIter<T>*>(where.Data())->mAt = First() + index;
        return true;
    }
    bool Clear() override {
        mItems.clear();
        return true;
    }
    bool Sort() override { return false; }
    unsigned Size() const override { return static_cast<unsigned>(mItems.size()); }
    int GetKind() const override { return 1; }

    // A forward iterator at the first element, for callers that advance it by an index.
    virtual TIterator BeginRandomAccess() { return Begin(); }

private:
    friend class TS50::TVtList<T>::TIterator;

    T* First() const { return const_cast<T*>(mItems.data()); }
    T* Last() const { return First() + mItems.size(); }
    TIterator Forward(T* at) const { return TIterator(new TVtVectorListIter<T>(this, at)); }
    TIterator Reverse(T* after) const { return TIterator(new TVtVectorListReverseIter<T>(this, after)); }
    // The index of a forward iterator of this list, when it lies within [begin, end].
    bool IndexOf(const TIterator& where, std::size_t* index) const {
        auto* at = dynamic_cast<const TVtVectorListIter<T>*>(where.Data());
        if (!at || at->mList != this || at->mAt < First() || at->mAt > Last()) return false;
        *index = static_cast<std::size_t>(at->mAt - First());
        return true;
    }

    std::vector<T> mItems;
};

template <typename T>
typename TS50::TVtList<T>::TIterator& TS50::TVtList<T>::TIterator::operator+=(std::size_t n) {
    if (auto* at = dynamic_cast<TVtVectorListIter<T>*>(mData)) {
        const std::size_t left = static_cast<std::size_t>(at->mList->Last() - at->mAt);
        at->mAt += n < left ? n : left;
    } else {
        assert(!"only array list iterators advance by a count");
    }
    return *this;
}
