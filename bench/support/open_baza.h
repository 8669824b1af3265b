// The program's database module of the window benchmarks: pointed at the benchmark's database,
// connected, and made core::Baza for the windows for as long as it lives.
#pragma once

#include "core/baza.h"

#include <QString>
#include <functional>

namespace kalvora::bench
{

class OpenBaza
{
public:
    // On a database file of the embedded engine, as the tests open one.
    explicit OpenBaza(const QString &path);
    // On whatever `configure` points the connection at.
    explicit OpenBaza(const std::function<void(db::Connection &)> &configure);
    ~OpenBaza();
    OpenBaza(const OpenBaza &) = delete;
    OpenBaza &operator=(const OpenBaza &) = delete;

    core::TBaza baza;
};

} // namespace kalvora::bench
