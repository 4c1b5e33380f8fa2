// The browser page's share sheet, motion-sensor leave and storage. The page
// (tools/web/shell.js) does the asynchronous parts.
#include <emscripten.h>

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

} // namespace engine
