// SPDX-License-Identifier: GPL-3.0-or-later
#include "CodePageNameSets.h"

#include <cstring>
#include <stdexcept>

#include <gtest/gtest.h>
#include <iconv.h>

namespace vantrel::test {

// Converts one UTF-8 text to the bytes it has in `page`. An unknown page throws, while a character
// the page lacks only fails the running test, and the bytes converted up to that point are still
// returned.
std::string EncodeWithIconv(const std::string& utf8, const char* page)
{
    // Texts already in UTF-8 skip iconv and come back byte for byte.
    if (std::strcmp(page, "UTF-8") == 0)
        return utf8;
    iconv_t handle = iconv_open(page, "UTF-8");
    // iconv_open reports failure with the value -1 cast to its handle type, not with a null
    // pointer.
    if (handle == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error(std::string("iconv knows no ") + page);
    // iconv takes a pointer to non-const input, so it gets a copy.
    std::string input = utf8;
    // Room for four output bytes per input byte and 16 more, so that the conversion fits in a
    // single call and an empty text still has a buffer.
    std::string out(4 * utf8.size() + 16, '\0');
    char* in = input.data();
    std::size_t inLeft = input.size();
    char* outPtr = out.data();
    std::size_t outLeft = out.size();
    // Moves both pointers on and counts both remainders down; `outLeft` then tells how much of the
    // buffer is unused.
    const std::size_t rc = iconv(handle, &in, &inLeft, &outPtr, &outLeft);
    // Closed before the check, so the handle is released whether or not the conversion worked.
    iconv_close(handle);
    EXPECT_NE(rc, static_cast<std::size_t>(-1)) << utf8 << " has a character that " << page << " has not";
    // Cuts off the unused tail: "é" is two bytes in UTF-8, so the buffer has 24; CP1252 needs one,
    // 23 are left, and the result has length 1.
    out.resize(out.size() - outLeft);
    return out;
}

// Encodes anew on each call and keeps the order of `texts`, so name i of the result belongs to
// text i.
std::vector<std::string> NameSet::Encoded() const
{
    std::vector<std::string> names;
    for (const std::string& text : texts)
        names.push_back(EncodeWithIconv(text, page));
    return names;
}

// The table is built on the first call and lives until the program ends, so references into it
// stay valid. Labels, not pages, tell the sets apart: "ASCII" and "UTF-8" share the page UTF-8.
const std::vector<NameSet>& NameSets()
{
    // The texts are UTF-8 and "\\" is the single '\' between folders. In CP932 the second byte of
    // ソ and of 表 is 0x5C, the same as '\', so "ソフト\\表示設定.ini" breaks code that splits the encoded
    // name byte by byte. The Western set has Œ, ’ and –, which CP1252 holds but Latin-1 does not.
    // A new text must use only characters of its set's page, or EncodeWithIconv fails the test
    // that encodes it.
    static const std::vector<NameSet> sets = {
        {"Japanese", "CP932",
         {"データ\\画像\\キャラクター\\主人公_通常.png", "データ\\画像\\キャラクター\\ヒロイン_笑顔.png",
          "データ\\画像\\背景\\学校_教室_夕方.jpg", "データ\\画像\\背景\\駅前広場.jpg",
          "データ\\音声\\ボイス\\第一章_001.ogg", "データ\\音楽\\タイトル画面.ogg", "データ\\音楽\\戦闘曲.ogg",
          "データ\\効果音\\扉を開ける.wav", "データ\\シナリオ\\序章.txt", "データ\\シナリオ\\最終話.txt",
          "セーブデータ\\セーブ01.sav", "説明書.txt", "はじめにお読みください.txt", "設定ツール.exe",
          "マップ\\城下町.map", "マップ\\森の奥.map", "アイコン\\道具_回復薬.png", "ソフト\\表示設定.ini",
          "会議資料\\2023年度\\第3回定例会議_議事録.docx", "会議資料\\2023年度\\予算案.xlsx",
          "営業部\\見積書\\株式会社山田商事様.xlsx", "営業部\\請求書\\請求書_4月分.pdf",
          "総務\\社内規程\\就業規則.pdf", "総務\\名簿\\社員名簿.xlsx", "写真\\社員旅行\\京都_集合写真.jpg",
          "写真\\忘年会\\乾杯.jpg", "企画書\\新商品のご提案.pptx", "報告書\\月次報告_五月.docx",
          "マニュアル\\操作手順書.pdf", "議事録\\【重要】役員会議.docx"}},
        {"Chinese Simplified", "CP936",
         {"游戏数据\\图片\\角色\\主角_普通.png", "游戏数据\\图片\\角色\\女主角_微笑.png",
          "游戏数据\\图片\\背景\\学校教室.jpg", "游戏数据\\图片\\背景\\城市夜景.jpg",
          "游戏数据\\音效\\开门声.wav", "游戏数据\\音乐\\标题画面.ogg", "游戏数据\\音乐\\战斗音乐.ogg",
          "游戏数据\\剧情\\第一章.txt", "游戏数据\\剧情\\结局.txt", "存档\\存档01.sav", "说明.txt",
          "使用前请阅读.txt", "设置工具.exe", "地图\\主城.map", "地图\\森林深处.map", "图标\\道具_药水.png",
          "会议资料\\2023年\\第三次例会纪要.docx", "会议资料\\2023年\\预算方案.xlsx",
          "销售部\\报价单\\北京科技有限公司.xlsx", "销售部\\发票\\四月发票.pdf", "行政\\规章制度\\员工手册.pdf",
          "行政\\通讯录\\员工名单.xlsx", "照片\\公司旅游\\杭州合影.jpg", "照片\\年会\\抽奖.jpg",
          "策划书\\新产品方案.pptx", "报告\\月度报告_五月.docx", "手册\\操作指南.pdf",
          "软件\\安装说明（必读）.txt"}},
        {"Chinese Traditional", "CP950",
         {"遊戲資料\\圖片\\角色\\主角_普通.png", "遊戲資料\\圖片\\角色\\女主角_微笑.png",
          "遊戲資料\\圖片\\背景\\學校教室.jpg", "遊戲資料\\圖片\\背景\\城市夜景.jpg",
          "遊戲資料\\音效\\開門聲.wav", "遊戲資料\\音樂\\標題畫面.ogg", "遊戲資料\\音樂\\戰鬥音樂.ogg",
          "遊戲資料\\劇情\\第一章.txt", "遊戲資料\\劇情\\結局.txt", "存檔\\存檔01.sav", "說明.txt",
          "使用前請閱讀.txt", "設定工具.exe", "地圖\\主城.map", "地圖\\森林深處.map", "圖示\\道具_藥水.png",
          "會議資料\\2023年\\第三次例會紀錄.docx", "會議資料\\2023年\\預算方案.xlsx",
          "業務部\\報價單\\台北科技股份有限公司.xlsx", "業務部\\發票\\四月發票.pdf",
          "行政\\規章制度\\員工手冊.pdf", "行政\\通訊錄\\員工名單.xlsx", "照片\\員工旅遊\\花蓮合照.jpg",
          "照片\\尾牙\\抽獎.jpg", "企劃書\\新產品提案.pptx", "報告\\月報_五月.docx", "手冊\\操作說明.pdf",
          "軟體\\安裝說明（必讀）.txt"}},
        {"Korean", "CP949",
         {"게임데이터\\그래픽\\캐릭터\\주인공_기본.png", "게임데이터\\그래픽\\캐릭터\\여주인공_웃음.png",
          "게임데이터\\그래픽\\배경\\학교_교실.jpg", "게임데이터\\그래픽\\배경\\도시_야경.jpg",
          "게임데이터\\사운드\\효과음\\문열기.wav", "게임데이터\\사운드\\배경음악\\타이틀.ogg",
          "게임데이터\\사운드\\배경음악\\전투.ogg", "게임데이터\\시나리오\\제1장.txt",
          "게임데이터\\시나리오\\엔딩.txt", "저장\\저장파일01.sav", "설명서.txt", "먼저 읽어주세요.txt",
          "설정 도구.exe", "지도\\왕성.map", "지도\\깊은 숲.map", "아이콘\\아이템_회복약.png",
          "회의자료\\2023년\\3차 정기회의 회의록.hwp", "회의자료\\2023년\\예산안.xlsx",
          "영업부\\견적서\\서울상사 견적서.xlsx", "영업부\\청구서\\4월 청구서.pdf", "총무\\사내규정\\취업규칙.pdf",
          "총무\\명단\\직원명단.xlsx", "사진\\워크숍\\제주도 단체사진.jpg", "사진\\송년회\\건배.jpg",
          "기획서\\신제품 제안서.pptx", "보고서\\월간보고서_5월.docx", "매뉴얼\\사용 설명서.pdf"}},
        {"Western", "CP1252",
         {"Données\\Images\\Personnages\\Héros_normal.png", "Données\\Images\\Décors\\Forêt_nuit.jpg",
          "Données\\Musique\\Thème_principal.ogg", "Données\\Sons\\Épée.wav",
          "Données\\Dialogues\\Chapitre_1_Début.txt", "Sauvegardes\\Partie_01.sav", "Lisez-moi.txt",
          "Configuration.exe", "Cartes\\Château.map", "Dokumente\\Übersicht März 2023.xlsx",
          "Dokumente\\Besprechungsprotokoll Größe.docx", "Dokumente\\Lieferantenübersicht.pdf",
          "Rechnungen\\Rechnung Müller GmbH.pdf", "Fotos\\Betriebsausflug München.jpg",
          "Música\\Canción de cuna.mp3", "Música\\Año nuevo.mp3", "Documentos\\Presentación anual.pptx",
          "Documentos\\Señales de tráfico.pdf", "Fotos\\Férias em São Paulo.jpg",
          "Relatórios\\Relatório de reunião.docx", "Björk\\Jóga.mp3", "Kort\\Øresund.png",
          "Projekt\\Återblick.docx", "Œuvres complètes\\Préface.txt", "Musik\\Don’t Stop – Live.mp3",
          "Straße\\Außenansicht.jpg"}},
        {"ASCII", "UTF-8",
         {"data\\images\\player_idle.png", "data\\images\\enemy_01.png", "data\\sound\\bgm01.ogg",
          "data\\sound\\door_open.wav", "data\\maps\\town.map", "saves\\slot1.sav", "readme.txt",
          "setup.exe", "docs\\2023\\minutes_march.docx", "docs\\2023\\budget.xlsx", "invoices\\INV-0042.pdf",
          "photos\\team_trip.jpg"}},
        {"UTF-8", "UTF-8",
         {"データ\\画像\\背景.png", "音乐\\战斗音乐.ogg", "게임데이터\\전투.ogg", "Données\\Épée.wav",
          "Musik\\Größe.mp3", "docs\\report.pdf", "照片\\花蓮合照.jpg", "Kort\\Øresund.png",
          "はじめにお読みください.txt", "Música\\Canción.mp3"}},
    };
    return sets;
}

// Finds a set by its exact label, case included, and returns a reference into the static table,
// not a copy.
const NameSet& NameSetLabelled(const char* label)
{
    for (const NameSet& set : NameSets())
        if (std::strcmp(set.label, label) == 0)
            return set;
    // A mistyped label throws, since a reference leaves no way to return "not found".
    throw std::invalid_argument(std::string("no name set ") + label);
}

} // namespace vantrel::test
