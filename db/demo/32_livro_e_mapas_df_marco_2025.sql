-- Demo electronic book of March 2025, block E: the ICMS of the Federal District branches' reduction-Z
-- maps, the sum of their ICMS complement rows' base times rate (day 5 of till 1: 60,30 at 18 %; day 7
-- of till 2: 12,90 at 18 %). The map of day 12 of till 1 sold under substitution only and has no ICMS
-- complement row; the map of day 20 has no sales. Runs after 30_livro_reducoes_df_marco_2025.sql.
UPDATE PDV_MAPA_RESUMO SET VLR_ICMS = 0 WHERE CD_EMP = 1 AND CD_FILIAL IN (1, 2) AND VLR_ICMS IS NULL;
UPDATE PDV_MAPA_RESUMO SET VLR_ICMS = 10.85 WHERE CD_EMP = 1 AND CD_FILIAL = 1 AND CD_CTR = 1;
UPDATE PDV_MAPA_RESUMO SET VLR_ICMS = 2.32 WHERE CD_EMP = 1 AND CD_FILIAL = 2 AND CD_CTR = 3;
