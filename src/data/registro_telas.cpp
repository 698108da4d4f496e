// The screen frame's door for the data layer's screens.
#include "data/registro_telas.h"

namespace ambrel {

RegistroTelas& RegistroTelasInstalado()
{
    static RegistroTelas registro;
    return registro;
}

} // namespace ambrel
