// The electronic book's fiscal entries checked against themselves.
#include "support/lancamentos_livro.h"

#include "platform/decimal.h"
#include "support/layout_efd.h"

namespace ambrel::teste {

std::vector<std::string> confereLancamentosLivro(const std::vector<std::string>& linhas)
{
    std::vector<std::string> p;
    const int deE020[] = {12, 13, 14, 15, 18, 19}, deE025[] = {3, 4, 6, 7, 9, 10};
    auto valor = [](const std::string& s) { return Decimal::deTextoBr(s).value_or(Decimal()); };
    auto fecha = [&](const std::vector<std::string>& e020, const std::vector<Decimal>& somas) {
        if (e020.empty()) return;
        if (e020.size() < 19) {
            p.push_back("E020 sem os campos de valores: " + e020[0]);
            return;
        }
        const bool cancelado = e020[5] == "02";
        for (int i = 0; i < 6; ++i) {
            const std::string& campo = e020[deE020[i] - 1];
            if (cancelado ? !campo.empty() : valor(campo) != somas[i])
                p.push_back("E020 " + e020[7] + " campo " + std::to_string(deE020[i]) + " = " + campo +
                            ", somas " + somas[i].texto());
        }
    };
    std::vector<std::string> e020;
    std::vector<Decimal> somas(6);
    for (const std::string& l : linhas) {
        const std::vector<std::string> f = camposLinha(l);
        if (f.empty() || (f[0] != "E020" && f[0] != "E025")) continue;
        if (f[0] == "E020") {
            fecha(e020, somas);
            e020 = f;
            somas.assign(6, Decimal());
            continue;
        }
        for (int i = 0; i < 6 && f.size() >= 10; ++i)
            somas[i] += valor(f[deE025[i] - 1]);
    }
    fecha(e020, somas);
    return p;
}

} // namespace ambrel::teste
