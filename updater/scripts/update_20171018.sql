-- The issued flag of an invoice as its issues are linked and unlinked,
-- issue/return proofs of leases and their lines, and the issuer's name and
-- party texts of the workshop orders, exchange issues and export invoices.

-- B_WYDANO of an invoice from its linked issues. The invoice is written
-- only when the flag changes, so the invoice's own triggers run only then.
CREATE OR REPLACE FUNCTION KEL_FS_USTAW_WYDANO(integer) RETURNS void
LANGUAGE plpgsql VOLATILE AS
$$
DECLARE
    V boolean;
BEGIN
    IF $1 IS NULL OR NOT EXISTS (SELECT 1 FROM FS F WHERE F.ID = $1) THEN
        RETURN;
    END IF;
    V := SPRAWDZ_WYDANIE_DO_FS($1);
    UPDATE FS SET B_WYDANO = V WHERE ID = $1 AND B_WYDANO IS DISTINCT FROM V;
END;
$$;
##
CREATE OR REPLACE FUNCTION WZ_X_FS_AFTER_INSERT() RETURNS trigger
LANGUAGE plpgsql AS
$$
BEGIN
    PERFORM KEL_FS_USTAW_WYDANO(NEW.X_FS);
    RETURN NULL;
END;
$$;
##
CREATE OR REPLACE FUNCTION WZ_X_FS_AFTER_DELETE() RETURNS trigger
LANGUAGE plpgsql AS
$$
BEGIN
    PERFORM KEL_FS_USTAW_WYDANO(OLD.X_FS);
    RETURN NULL;
END;
$$;
##
DROP TRIGGER IF EXISTS WZ_X_FS_AFTER_INSERT ON WZ_X_FS;
CREATE TRIGGER WZ_X_FS_AFTER_INSERT AFTER INSERT ON WZ_X_FS
    FOR EACH ROW EXECUTE FUNCTION WZ_X_FS_AFTER_INSERT();
DROP TRIGGER IF EXISTS WZ_X_FS_AFTER_DELETE ON WZ_X_FS;
CREATE TRIGGER WZ_X_FS_AFTER_DELETE AFTER DELETE ON WZ_X_FS
    FOR EACH ROW EXECUTE FUNCTION WZ_X_FS_AFTER_DELETE();
##
-- The issuer's name of a document header: taken from the issuing user when
-- the program left it empty, and again when the user changes while the
-- name is left as it was.
CREATE OR REPLACE FUNCTION KEL_IMIENAZWISKO_DOKUMENTU(integer, varchar, integer, varchar) RETURNS varchar
LANGUAGE plpgsql STABLE AS
$$
DECLARE
    A_UZYTKOWNIK ALIAS FOR $1;
    A_IMIENAZWISKO ALIAS FOR $2;
    A_UZYTKOWNIK_OLD ALIAS FOR $3;
    A_IMIENAZWISKO_OLD ALIAS FOR $4;
BEGIN
    IF COALESCE(A_IMIENAZWISKO, '') = ''
       OR (A_UZYTKOWNIK IS DISTINCT FROM A_UZYTKOWNIK_OLD
           AND A_IMIENAZWISKO IS NOT DISTINCT FROM A_IMIENAZWISKO_OLD) THEN
        RETURN COALESCE(KEL_IMIENAZWISKO(A_UZYTKOWNIK), A_IMIENAZWISKO);
    END IF;
    RETURN A_IMIENAZWISKO;
END;
$$;
##
-- Issue/return proofs: the issuer's name, the company's text in its
-- warehouse-document form and the customer's text, as of the day the
-- proof is written. A proof is inserted before its customer is chosen, so
-- a changed customer writes the customer's text anew, unless the same
-- statement writes a text of its own.
CREATE OR REPLACE FUNCTION DD_BEFORE_INSERT() RETURNS trigger
LANGUAGE plpgsql AS
$$
BEGIN
    NEW.IMIENAZWISKO := KEL_IMIENAZWISKO_DOKUMENTU(NEW.X_UZYTKOWNIK, NEW.IMIENAZWISKO, NEW.X_UZYTKOWNIK,
                                                   NEW.IMIENAZWISKO);
    IF COALESCE(NEW.SPRZEDAWCA_OPIS, '') = '' THEN
        NEW.SPRZEDAWCA_OPIS := KEL_OPIS_PODMIOTU_MAGAZYN();
    END IF;
    IF COALESCE(NEW.NABYWCA_OPIS, '') = '' AND NEW.X_FIRMA IS NOT NULL THEN
        NEW.NABYWCA_OPIS := KEL_OPIS_NABYWCY(NEW.X_FIRMA);
    END IF;
    RETURN NEW;
END;
$$;
##
CREATE OR REPLACE FUNCTION DD_BEFORE_UPDATE() RETURNS trigger
LANGUAGE plpgsql AS
$$
BEGIN
    NEW.IMIENAZWISKO := KEL_IMIENAZWISKO_DOKUMENTU(NEW.X_UZYTKOWNIK, NEW.IMIENAZWISKO, OLD.X_UZYTKOWNIK,
                                                   OLD.IMIENAZWISKO);
    IF COALESCE(NEW.SPRZEDAWCA_OPIS, '') = '' THEN
        NEW.SPRZEDAWCA_OPIS := KEL_OPIS_PODMIOTU_MAGAZYN();
    END IF;
    IF NEW.X_FIRMA IS DISTINCT FROM OLD.X_FIRMA AND NEW.NABYWCA_OPIS IS NOT DISTINCT FROM OLD.NABYWCA_OPIS THEN
        NEW.NABYWCA_OPIS := KEL_OPIS_NABYWCY(NEW.X_FIRMA);
    ELSIF COALESCE(NEW.NABYWCA_OPIS, '') = '' AND NEW.X_FIRMA IS NOT NULL THEN
        NEW.NABYWCA_OPIS := KEL_OPIS_NABYWCY(NEW.X_FIRMA);
    END IF;
    RETURN NEW;
END;
$$;
##
-- The lease a proof belongs to: the lease whose goods issue is the proof's
-- issue; NULL for a proof without one (those written by hand).
CREATE OR REPLACE FUNCTION KEL_DD_DZ(integer) RETURNS integer
LANGUAGE plpgsql STABLE AS
$$
DECLARE
    V integer;
BEGIN
    SELECT X.X_DZ INTO V
      FROM DD D JOIN WZ_X_DZ X ON X.X_WZ = D.X_WZ
     WHERE D.ID = $1 AND X.X_DZ IS NOT NULL
     ORDER BY X.ID
     LIMIT 1;
    RETURN V;
END;
$$;
##
-- What the customer holds of a goods item on a lease; 0 when the lease has
-- no line of it (or there is no lease).
CREATE OR REPLACE FUNCTION KEL_DD_ILOSC_DZ(integer, integer) RETURNS numeric
LANGUAGE plpgsql STABLE AS
$$
DECLARE
    V numeric;
BEGIN
    SELECT SUM(P.ILOSC) INTO V FROM DZ_X_POZYCJA P WHERE P.X_DZ = $1 AND P.X_TOWAR = $2;
    RETURN CAST(COALESCE(V, 0) AS numeric(15,3));
END;
$$;
##
-- Moves a quantity handed over (positive) or taken back (negative) into
-- the lease of a proof and into the lease's issue: the first line of the
-- goods item on each. A proof outside a lease, or a goods item with no
-- line there, changes nothing.
CREATE OR REPLACE FUNCTION KEL_DD_PRZENIES_ILOSC(integer, integer, numeric) RETURNS void
LANGUAGE plpgsql VOLATILE AS
$$
DECLARE
    A_DD ALIAS FOR $1;
    A_TOWAR ALIAS FOR $2;
    A_ILOSC ALIAS FOR $3;
    V_DZ integer;
    V_WZ integer;
BEGIN
    IF A_TOWAR IS NULL OR COALESCE(A_ILOSC, 0) = 0 THEN
        RETURN;
    END IF;
    V_DZ := KEL_DD_DZ(A_DD);
    IF V_DZ IS NULL THEN
        RETURN;
    END IF;
    SELECT D.X_WZ INTO V_WZ FROM DD D WHERE D.ID = A_DD;
    UPDATE DZ_X_POZYCJA SET ILOSC = COALESCE(ILOSC, 0) + A_ILOSC
     WHERE ID = (SELECT P.ID FROM DZ_X_POZYCJA P WHERE P.X_DZ = V_DZ AND P.X_TOWAR = A_TOWAR
                  ORDER BY P.ID LIMIT 1);
    UPDATE WZ_X_TOWAR SET ILOSC = COALESCE(ILOSC, 0) + A_ILOSC
     WHERE ID = (SELECT L.ID FROM WZ_X_TOWAR L WHERE L.X_WZ = V_WZ AND L.X_TOWAR = A_TOWAR
                  ORDER BY L.LP NULLS LAST, L.ID LIMIT 1);
END;
$$;
##
-- Moves the change of one quantity of a proof line into the lease: the
-- difference while the goods item stays, else the old quantity off the old
-- item and the new quantity onto the new one. A_ZNAK is 1 for a quantity
-- handed over, -1 for one taken back (which lowers what the lease holds).
CREATE OR REPLACE FUNCTION KEL_DD_PRZENIES_ZMIANE(integer, integer, integer, numeric, numeric, integer) RETURNS void
LANGUAGE plpgsql VOLATILE AS
$$
DECLARE
    A_DD ALIAS FOR $1;
    A_TOWAR_OLD ALIAS FOR $2;
    A_TOWAR ALIAS FOR $3;
    A_ILOSC_OLD ALIAS FOR $4;
    A_ILOSC ALIAS FOR $5;
    A_ZNAK ALIAS FOR $6;
BEGIN
    IF A_TOWAR IS NOT DISTINCT FROM A_TOWAR_OLD THEN
        PERFORM KEL_DD_PRZENIES_ILOSC(A_DD, A_TOWAR, A_ZNAK * (COALESCE(A_ILOSC, 0) - COALESCE(A_ILOSC_OLD, 0)));
    ELSE
        PERFORM KEL_DD_PRZENIES_ILOSC(A_DD, A_TOWAR_OLD, -A_ZNAK * COALESCE(A_ILOSC_OLD, 0));
        PERFORM KEL_DD_PRZENIES_ILOSC(A_DD, A_TOWAR, A_ZNAK * COALESCE(A_ILOSC, 0));
    END IF;
END;
$$;
##
-- A new line of a proof records what the lease held of its goods before
-- it (ILOSCPRZEDW). The quantities given at insert are already in the lease
-- (the paths that write proofs raise the lease themselves), so nothing
-- else moves.
CREATE OR REPLACE FUNCTION DD_X_TOWAR_BEFORE_INSERT() RETURNS trigger
LANGUAGE plpgsql AS
$$
BEGIN
    NEW.ILOSCPRZEDW := KEL_DD_ILOSC_DZ(KEL_DD_DZ(NEW.X_DD), COALESCE(NEW.X_TOWARW, NEW.X_TOWARP));
    RETURN NEW;
END;
$$;
##
-- A quantity typed into a proof of a lease moves the lease and its issue
-- by the difference: handed over adds, taken back subtracts. A line whose
-- goods item is changed takes its old quantity off the old item and puts
-- its new quantity on the new one.
CREATE OR REPLACE FUNCTION DD_X_TOWAR_BEFORE_UPDATE() RETURNS trigger
LANGUAGE plpgsql AS
$$
BEGIN
    IF NEW.ILOSCPRZEDW IS NULL THEN
        NEW.ILOSCPRZEDW := KEL_DD_ILOSC_DZ(KEL_DD_DZ(NEW.X_DD), COALESCE(NEW.X_TOWARW, NEW.X_TOWARP));
    END IF;
    PERFORM KEL_DD_PRZENIES_ZMIANE(NEW.X_DD, OLD.X_TOWARW, NEW.X_TOWARW, OLD.ILOSCW, NEW.ILOSCW, 1);
    PERFORM KEL_DD_PRZENIES_ZMIANE(NEW.X_DD, OLD.X_TOWARP, NEW.X_TOWARP, OLD.ILOSCP, NEW.ILOSCP, -1);
    RETURN NEW;
END;
$$;
##
DROP TRIGGER IF EXISTS DD_BEFORE_INSERT ON DD;
CREATE TRIGGER DD_BEFORE_INSERT BEFORE INSERT ON DD
    FOR EACH ROW EXECUTE FUNCTION DD_BEFORE_INSERT();
DROP TRIGGER IF EXISTS DD_BEFORE_UPDATE ON DD;
CREATE TRIGGER DD_BEFORE_UPDATE BEFORE UPDATE ON DD
    FOR EACH ROW EXECUTE FUNCTION DD_BEFORE_UPDATE();
DROP TRIGGER IF EXISTS DD_X_TOWAR_BEFORE_INSERT ON DD_X_TOWAR;
CREATE TRIGGER DD_X_TOWAR_BEFORE_INSERT BEFORE INSERT ON DD_X_TOWAR
    FOR EACH ROW EXECUTE FUNCTION DD_X_TOWAR_BEFORE_INSERT();
DROP TRIGGER IF EXISTS DD_X_TOWAR_BEFORE_UPDATE ON DD_X_TOWAR;
CREATE TRIGGER DD_X_TOWAR_BEFORE_UPDATE BEFORE UPDATE ON DD_X_TOWAR
    FOR EACH ROW EXECUTE FUNCTION DD_X_TOWAR_BEFORE_UPDATE();
##
-- Workshop orders and export invoices keep the issuer's name.
CREATE OR REPLACE FUNCTION UZ_BEFORE_INSERT() RETURNS trigger
LANGUAGE plpgsql AS
$$
BEGIN
    NEW.IMIENAZWISKO := KEL_IMIENAZWISKO_DOKUMENTU(NEW.X_UZYTKOWNIK, NEW.IMIENAZWISKO, NEW.X_UZYTKOWNIK,
                                                   NEW.IMIENAZWISKO);
    RETURN NEW;
END;
$$;
##
CREATE OR REPLACE FUNCTION UZ_BEFORE_UPDATE() RETURNS trigger
LANGUAGE plpgsql AS
$$
BEGIN
    NEW.IMIENAZWISKO := KEL_IMIENAZWISKO_DOKUMENTU(NEW.X_UZYTKOWNIK, NEW.IMIENAZWISKO, OLD.X_UZYTKOWNIK,
                                                   OLD.IMIENAZWISKO);
    RETURN NEW;
END;
$$;
##
CREATE OR REPLACE FUNCTION FSE_BEFORE_INSERT() RETURNS trigger
LANGUAGE plpgsql AS
$$
BEGIN
    NEW.IMIENAZWISKO := KEL_IMIENAZWISKO_DOKUMENTU(NEW.X_UZYTKOWNIK, NEW.IMIENAZWISKO, NEW.X_UZYTKOWNIK,
                                                   NEW.IMIENAZWISKO);
    RETURN NEW;
END;
$$;
##
CREATE OR REPLACE FUNCTION FSE_BEFORE_UPDATE() RETURNS trigger
LANGUAGE plpgsql AS
$$
BEGIN
    NEW.IMIENAZWISKO := KEL_IMIENAZWISKO_DOKUMENTU(NEW.X_UZYTKOWNIK, NEW.IMIENAZWISKO, OLD.X_UZYTKOWNIK,
                                                   OLD.IMIENAZWISKO);
    RETURN NEW;
END;
$$;
##
-- Exchange issues are numbered within the year of their date, so a row
-- written with an empty date takes the current time, and an update that
-- empties it keeps the old one.
CREATE OR REPLACE FUNCTION WT_BEFORE_INSERT() RETURNS trigger
LANGUAGE plpgsql AS
$$
BEGIN
    NEW.DATA := COALESCE(NEW.DATA, localtimestamp);
    RETURN NEW;
END;
$$;
##
CREATE OR REPLACE FUNCTION WT_BEFORE_UPDATE() RETURNS trigger
LANGUAGE plpgsql AS
$$
BEGIN
    NEW.DATA := COALESCE(NEW.DATA, OLD.DATA, localtimestamp);
    RETURN NEW;
END;
$$;
##
DROP TRIGGER IF EXISTS UZ_BEFORE_INSERT ON UZ;
CREATE TRIGGER UZ_BEFORE_INSERT BEFORE INSERT ON UZ
    FOR EACH ROW EXECUTE FUNCTION UZ_BEFORE_INSERT();
DROP TRIGGER IF EXISTS UZ_BEFORE_UPDATE ON UZ;
CREATE TRIGGER UZ_BEFORE_UPDATE BEFORE UPDATE ON UZ
    FOR EACH ROW EXECUTE FUNCTION UZ_BEFORE_UPDATE();
DROP TRIGGER IF EXISTS FSE_BEFORE_INSERT ON FSE;
CREATE TRIGGER FSE_BEFORE_INSERT BEFORE INSERT ON FSE
    FOR EACH ROW EXECUTE FUNCTION FSE_BEFORE_INSERT();
DROP TRIGGER IF EXISTS FSE_BEFORE_UPDATE ON FSE;
CREATE TRIGGER FSE_BEFORE_UPDATE BEFORE UPDATE ON FSE
    FOR EACH ROW EXECUTE FUNCTION FSE_BEFORE_UPDATE();
DROP TRIGGER IF EXISTS WT_BEFORE_INSERT ON WT;
CREATE TRIGGER WT_BEFORE_INSERT BEFORE INSERT ON WT
    FOR EACH ROW EXECUTE FUNCTION WT_BEFORE_INSERT();
DROP TRIGGER IF EXISTS WT_BEFORE_UPDATE ON WT;
CREATE TRIGGER WT_BEFORE_UPDATE BEFORE UPDATE ON WT
    FOR EACH ROW EXECUTE FUNCTION WT_BEFORE_UPDATE();
