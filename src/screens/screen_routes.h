#pragma once

namespace qiro {

class Routes;

// Gives every route of the program the screen it opens. Once, at start-up, on the application's
// route table (and by tests that go through the real screens).
void registerScreenRoutes(Routes &routes);

} // namespace qiro
