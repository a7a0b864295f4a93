-- Purchase value of a quantity taken from the stock of a warehouse as it
-- stood just before a time stamp: the oldest parts of that stock first;
-- what the stock's sources do not cover is valued at the last price
-- visited. The stock, its sources and what issues drew from them are all
-- taken before the stamp, so that a receipt made at that very moment is
-- neither counted in the stock nor priced into it (a bound of a period is
-- the midnight after it).
CREATE OR REPLACE FUNCTION KEL_KOSZT_ZAKUPU(numeric, integer, integer, timestamp) RETURNS numeric(16,3)
LANGUAGE plpgsql STABLE AS
$$
DECLARE
    A_ILOSC ALIAS FOR $1;
    A_TOWAR ALIAS FOR $2;
    A_MAGAZYN ALIAS FOR $3;
    A_DATA ALIAS FOR $4;
    V_STAN numeric;
    V_NADWYZKA numeric;
    V_ZOSTALO numeric := COALESCE(A_ILOSC, 0);
    V_WYNIK numeric := 0;
    V_CENA numeric;
    V_UDZIAL numeric;
    Z_ILOSC numeric[];
    Z_CENA numeric[];
    I integer;
BEGIN
    V_STAN := COALESCE(KEL_STAN_TOWARU_PRZED(A_MAGAZYN, A_TOWAR, A_DATA), 0);
    -- The sources' bound is inclusive: a microsecond earlier (the finest a
    -- time stamp holds) makes it the same "before" as the stock's.
    SELECT array_agg(S.ILOSC), array_agg(S.CENA) INTO Z_ILOSC, Z_CENA
      FROM KEL_KOSZT_ZRODLA(V_STAN, A_TOWAR, A_MAGAZYN, A_DATA - interval '1 microsecond', 0, 0, 2) S;
    IF Z_ILOSC IS NULL THEN
        RETURN 0.000;
    END IF;
    SELECT GREATEST(SUM(Q) - V_STAN, 0) INTO V_NADWYZKA FROM unnest(Z_ILOSC) Q;
    FOR I IN REVERSE array_length(Z_ILOSC, 1) .. 1 LOOP
        EXIT WHEN V_ZOSTALO <= 0;
        V_CENA := Z_CENA[I];
        IF Z_ILOSC[I] <= V_NADWYZKA THEN
            V_NADWYZKA := 0;
        END IF;
        V_UDZIAL := Z_ILOSC[I] - V_NADWYZKA;
        V_NADWYZKA := 0;
        IF V_ZOSTALO >= V_UDZIAL THEN
            V_WYNIK := V_WYNIK + round(V_CENA * V_UDZIAL, 2);
            V_ZOSTALO := V_ZOSTALO - V_UDZIAL;
        ELSE
            V_WYNIK := V_WYNIK + round(V_CENA * V_ZOSTALO, 2);
            V_ZOSTALO := 0;
        END IF;
    END LOOP;
    IF V_ZOSTALO > 0 THEN
        V_WYNIK := V_WYNIK + V_CENA * V_ZOSTALO;
    END IF;
    RETURN round(V_WYNIK, 3);
END;
$$;
