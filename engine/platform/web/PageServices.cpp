// The browser page's share sheet, motion-sensor leave, storage and life. The
// page (tools/web/shell.js, tools/web/pre.js) does the asynchronous parts.
#include <emscripten.h>

#include "engine/core/Log.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Engine.h"

namespace engine {

bool Application::Share(const std::string& text) {
    return EM_ASM_INT(
               {
                   if (typeof navigator == 'undefined' || !navigator.share) return 0;
                   var text = UTF8ToString($0);
                   navigator.share({text : text}).catch(function(e) {
                       // Cancelled by the player, or refused: then at least copy it.
                       if (e && e.name != 'AbortError' && navigator.clipboard)
                           navigator.clipboard.writeText(text).catch(function(){});
                   });
                   return 1;
               },
               text.c_str()) != 0;
}

void Application::UseDeviceMotion(bool on) {
    EM_ASM({ Module.engineWantsMotion = !!$0; }, on ? 1 : 0);
}

void PersistDataFolder() {
    EM_ASM({
        if (Module.enginePersist) Module.enginePersist();
    });
}

std::string DataFolderHeldElsewhere() {
    const bool busy = EM_ASM_INT({ return Module.engineStorageBusy ? 1 : 0; }) != 0;
    return busy ? "this browser's storage in another tab" : "";
}

void KeepDataFolder() {
    EM_ASM({
        if (Module.engineKeepStorage) Module.engineKeepStorage();
    });
}

} // namespace engine

// Called by the page inside its own events, where waiting for a next frame
// could be too late.
extern "C" {

// visibilitychange and pagehide: hidden (0) or shown again (1).
EMSCRIPTEN_KEEPALIVE void kestrun_page_shown(int shown) {
    if (engine::Engine* e = engine::Engine::current()) e->pause(shown == 0);
}

// What the page's storage could not do, told to the player: 1 there is no
// storage, 2 progress could not be stored, 3 it is stored again.
EMSCRIPTEN_KEEPALIVE void kestrun_storage_trouble(int what) {
    switch (what) {
    case 1:
        engine::Application::ShowNotice("No storage here: progress will not be kept", 6);
        break;
    case 2:
        engine::Application::ShowNotice("Progress could not be stored", 6);
        break;
    case 3:
        engine::Log("storage: progress stored again");
        break;
    default:
        break;
    }
}
}
