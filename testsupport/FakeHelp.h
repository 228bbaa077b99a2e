#pragma once

#include "Help.h"

#include <QList>

// Records the help requests' context numbers. Installs itself for its
// lifetime.
class FakeHelp final : public Help
{
public:
    FakeHelp() { setHelp(this); }
    ~FakeHelp() override { setHelp(nullptr); }
    FakeHelp(const FakeHelp&) = delete;
    FakeHelp& operator=(const FakeHelp&) = delete;

    void show(int context) override { requests.append(context); }

    QList<int> requests;
};
