-- The demo suppliers' CNPJs (valid check digits), stored as the title import looks them up: eight
-- digits, "/", four, "-" and the two check digits. db/demo/titulos_importacao.txt names them.
UPDATE PG_FORN SET CGC_CPF = '33445566/0001-86' WHERE CD_EMP = 1 AND CD_FORN = 10;
UPDATE PG_FORN SET CGC_CPF = '77889900/0001-66' WHERE CD_EMP = 1 AND CD_FORN = 11;
UPDATE PG_FORN SET CGC_CPF = '55667788/0001-86' WHERE CD_EMP = 1 AND CD_FORN = 12;
