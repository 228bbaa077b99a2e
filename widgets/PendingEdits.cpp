/*
 * Keeps one process-wide list of editor registrations, each tying a dataset to an owning QObject
 * and a writer and discarder. writeAll and discardAll run the callbacks of one dataset. Every
 * function reaches the list through entries(), which first purges entries whose owner is gone. add
 * drops the owner's earlier entry, so each owner has at most one.
 */
#include "PendingEdits.h"

#include <QObject>
#include <QPointer>
#include <algorithm>
#include <vector>

namespace {

struct Entry
{
    const Dataset* dataset;
    // QPointer turns null when the owner is destroyed; entries() purges on that null, so no remove
    // call is needed on destruction.
    QPointer<const QObject> owner;
    std::function<void()> write;
    std::function<void()> discard;
};

std::vector<Entry>& entries()
{
    static std::vector<Entry> list;
    // A destroyed owner leaves a null pointer behind; drop those first.
    list.erase(std::remove_if(list.begin(), list.end(), [](const Entry& e) { return e.owner.isNull(); }),
               list.end());
    return list;
}

} // namespace

namespace PendingEdits {

void add(const Dataset& dataset, const QObject& owner, std::function<void()> write,
         std::function<void()> discard)
{
    // Clearing the owner's old entry first keeps one entry per owner, even when it moves to
    // another dataset.
    remove(owner);
    entries().push_back({ &dataset, &owner, std::move(write), std::move(discard) });
}

void remove(const QObject& owner)
{
    auto& list = entries();
    list.erase(std::remove_if(list.begin(), list.end(), [&](const Entry& e) { return e.owner == &owner; }),
               list.end());
}

void writeAll(const Dataset& dataset)
{
    // A writer may register or remove entries, so work on a copy.
    std::vector<std::function<void()>> writers;
    for (const Entry& e : entries()) {
        if (e.dataset == &dataset && e.write)
            writers.push_back(e.write);
    }
    // An exception from a writer leaves this loop, so the writers after it do not run.
    for (const auto& write : writers)
        write();
}

void discardAll(const Dataset& dataset)
{
    std::vector<std::function<void()>> discarders;
    for (const Entry& e : entries()) {
        if (e.dataset == &dataset && e.discard)
            discarders.push_back(e.discard);
    }
    for (const auto& discard : discarders)
        discard();
}

bool has(const Dataset& dataset)
{
    const auto& list = entries();
    return std::any_of(list.begin(), list.end(), [&](const Entry& e) { return e.dataset == &dataset; });
}

} // namespace PendingEdits
