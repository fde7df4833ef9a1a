#pragma once

#include <memory>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>

namespace qiro {

// The program's process-wide state in one object: each part of the program keeps what it shares
// across screens here, as a value of its own type (the service's base URL and the access token
// in memory, the settings store with its protected store, the translation table, the route
// table, how lesson players are made). main() builds one and hands it to the application root;
// a test builds a fresh one per case, so nothing one case did is seen by the next. The names the
// screens use (kQiroRestFulApiURL(), authToken(), the settings functions, Translations::text,
// MyApp::routes()) read the current one.
//
// The newest living Services is the current one; destroying it makes the one before current
// again (they nest, last made first destroyed). Code that runs with none (a unit test that
// makes no application) gets one made on first use, which lives until the process ends.
class Services
{
public:
    Services();
    ~Services();
    Services(const Services &) = delete;
    Services &operator=(const Services &) = delete;

    [[nodiscard]] static Services &current();

    // This object's value of type T, made (value-initialised) the first time it is asked for.
    template <typename T> [[nodiscard]] T &get()
    {
        std::shared_ptr<void> &slot = m_parts[std::type_index(typeid(T))];
        if (!slot)
            slot = std::make_shared<T>();
        return *static_cast<T *>(slot.get());
    }

private:
    std::unordered_map<std::type_index, std::shared_ptr<void>> m_parts;
    Services *m_previous;
};

} // namespace qiro
