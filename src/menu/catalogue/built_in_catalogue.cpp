// SPDX-License-Identifier: MIT
#include "menu/catalogue/built_in_catalogue.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

#include "menu/catalogue/catalogue.h"

namespace quill {
namespace {

// One catalogue line as it is kept here: the fields that differ from line to
// line. The fixed-column text is assembled from them at compile time, so the
// table reads as a list of games and loading stays plain copying.
struct CatalogueRow {
    // The title counts one byte as one screen column, so size() is also its width. Titles may
    // repeat, even together with mark and region: four rows read "ELLEN CHAN PHOTO", ' ', "JAP"
    // and differ only in imageFile. Nothing may therefore identify a line by its title alone.
    std::string_view title;
    // rowFits accepts no other value. A row without a mark still carries the blank, so that the
    // mark's column is written for every line.
    char mark;  // '*' or ' '
    // Exactly three characters, checked by rowFits for length only and not against a list: the row
    // of SF4008 holds "DSP" where its neighbours hold "JAP" or "USA".
    std::string_view region;
    // The one field that must differ in every row. Its digits follow from the row's position in
    // the table, so a row cannot be moved, inserted or dropped without renumbering; imageFileFits
    // checks this during the build.
    std::string_view imageFile;
};

// In catalogue order: grouped by size code, and within a group by the serial in
// the image file name.
constexpr CatalogueRow catalogueRows[] = {
    // Size code 4.
    {"SUPER MARIO WORLD", '*', "JAP", "SF4001"},
    {"JUPITER JUMP", '*', "USA", "SF4002"},
    {"KUROGANE NO TSURUGI", '*', "JAP", "SF4003"},
    {"BLASTER BADGER", '*', "USA", "SF4004"},
    {"SUPER KEIRIN", ' ', "JAP", "SF4005"},
    {"SUPER MAHJONG KAIDEN", ' ', "JAP", "SF4006"},
    {"HELLCAT SQUADRON", ' ', "USA", "SF4007"},
    {"PILOTWINGS", ' ', "DSP", "SF4008"},
    {"HAKOIRI PUZZLE", '*', "JAP", "SF4009"},
    {"TOUKEN DENSHOU", ' ', "JAP", "SF4010"},
    {"OSHIGOTO RPG", '*', "JAP", "SF4011"},
    {"DINO DETECTIVE", '*', "USA", "SF4012"},
    {"DR. GEARHEAD", ' ', "USA", "SF4013"},
    {"THE NINTH BANNER", '*', "JAP", "SF4014"},
    {"ICE HOCKEY ALL STARS", '*', "USA", "SF4015"},
    {"SUPER MARIO WORLD", ' ', "USA", "SF4016"},
    {"SKI RUN EXTREME", ' ', "USA", "SF4017"},
    {"GEKITOU KOUSHIEN", ' ', "JAP", "SF4018"},
    {"HAKAISHIN ZERO", ' ', "JAP", "SF4019"},
    {"ARCTIC ASSAULT", ' ', "USA", "SF4020"},
    {"OPERATION SANDSTORM", ' ', "USA", "SF4021"},
    {"GRAND PRIX NIPPON", ' ', "JAP", "SF4022"},
    {"SLAPSHOT SHOWDOWN", '*', "USA", "SF4023"},
    {"DEADLINE DETROIT", '*', "JAP", "SF4024"},
    {"LAVA LEAPER", ' ', "USA", "SF4025"},
    {"DELTA BLADE", ' ', "USA", "SF4026"},
    {"YOUSEI NO KUNI", '*', "JAP", "SF4027"},
    {"SUPER BAKUSOU KING", '*', "JAP", "SF4028"},
    {"JAP ?", '*', "JAP", "SF4029"},
    {"SLAM DUNK SHOWDOWN", ' ', "JAP", "SF4030"},
    {"LONG DRIVE GOLF", ' ', "USA", "SF4031"},
    {"TOKEI TOU NO HIMITSU", '*', "JAP", "SF4032"},
    {"CYBER PATROL 2030", ' ', "USA", "SF4033"},
    {"SHIN MAKAI TENSHOU", ' ', "JAP", "SF4034"},
    {"TILE TWISTER", ' ', "JAP", "SF4035"},
    {"ZANY ZOO KEEPER", '*', "JAP", "SF4036"},
    {"JAPON ?", '*', "JAP", "SF4037"},
    {"SOLAR WARDEN", ' ', "USA", "SF4038"},
    {"STAR LEGION", ' ', "USA", "SF4039"},
    {"RAKUEN NO SHIMA", '*', "JAP", "SF4040"},
    {"KOKORO NO KAGI", ' ', "JAP", "SF4041"},
    {"KAIDOU RACER", '*', "JAP", "SF4042"},
    {"AOI DOUKUTSU", ' ', "JAP", "SF4043"},
    {"TROPIC FEVER", ' ', "JAP", "SF4044"},
    {"GUNSLINGER GULCH", ' ', "USA", "SF4045"},
    {"JAP ?", '*', "JAP", "SF4046"},
    {"TSUKI NO SHIZUKU", '*', "JAP", "SF4047"},
    {"SUPER SUMO BASHO", ' ', "JAP", "SF4048"},
    {"PLASMA KNIGHT", ' ', "USA", "SF4049"},
    {"HOOP FEVER", ' ', "USA", "SF4050"},
    {"LASER LEGION", '*', "USA", "SF4051"},
    {"THE GREAT HEIST", ' ', "JAP", "SF4052"},
    {"KAIJU SENKI", ' ', "JAP", "SF4053"},
    {"THE IRON DETECTIVE", '*', "USA", "SF4054"},
    {"BARNYARD BUSTLE", ' ', "USA", "SF4055"},
    {"SUPER DONUT DASH", ' ', "USA", "SF4056"},
    {"ORION OUTPOST", '*', "USA", "SF4057"},
    {"GRIDIRON GLORY '93", '*', "JAP", "SF4058"},
    {"SUPER TAIKYOKU SHOUGI", ' ', "JAP", "SF4059"},
    {"RONIN KAIDOU", '*', "JAP", "SF4060"},
    {"COUNTRY CLUB GOLF", ' ', "USA", "SF4061"},
    {"WHISKERS WHIRLWIND", ' ', "USA", "SF4062"},
    {"MUGEN NO KAIROU", '*', "JAP", "SF4063"},
    {"JAPON ?", '*', "JAP", "SF4064"},
    {"OBAKE YASHIKI", ' ', "JAP", "SF4065"},
    {"CHIKA TEIKOKU", '*', "JAP", "SF4066"},
    {"JETPACK JOEY", ' ', "USA", "SF4067"},
    {"MAOU NO GYAKUSHUU", '*', "JAP", "SF4068"},
    {"SKY LANTERN (DEMO)", ' ', "USA", "SF4069"},
    {"SEIREI NO MORI", '*', "JAP", "SF4070"},
    {"MECH WARDEN", '*', "USA", "SF4071"},
    {"SURF SHACK SHOWDOWN", ' ', "USA", "SF4072"},
    {"KEMONO MICHI", '*', "JAP", "SF4073"},
    {"DOUBUTSU OLYMPIC", ' ', "JAP", "SF4074"},
    {"LOST CITY OF GOLD", ' ', "USA", "SF4075"},
    {"SUPER PINBALL PALACE", '*', "JAP", "SF4076"},
    {"X-ZONE", ' ', "USA", "SF4077"},
    {"POLE SITTER GP", ' ', "USA", "SF4078"},
    {"KARATE BUSHIDOU", ' ', "JAP", "SF4079"},
    {"PAINT STUDIO  SOURIS", ' ', "USA", "SF4080"},
    {"KARAKURI YASHIKI", '*', "JAP", "SF4081"},
    {"BOMBING RUN", ' ', "USA", "SF4082"},
    {"NIGHT HARBOR II", ' ', "USA", "SF4083"},
    {"HASHIRE TORAKKU", '*', "JAP", "SF4084"},
    {"HARDCOURT HEROES", ' ', "USA", "SF4085"},
    {"SEIKAI HAOU", '*', "JAP", "SF4086"},
    {"GEM CASCADE", ' ', "USA", "SF4087"},
    {"JAPON ?", ' ', "JAP", "SF4088"},
    {"TURBO TENNIS", ' ', "USA", "SF4089"},
    {"YAMA NO SENNIN", ' ', "JAP", "SF4090"},
    {"BURAI TOUSHI", '*', "JAP", "SF4091"},
    {"PACHINKO DAISHOURI", ' ', "JAP", "SF4092"},
    {"ANDROMEDA ARMADA", '*', "JAP", "SF4093"},
    {"HOME RUN HITTER", ' ', "USA", "SF4094"},
    {"SUPER HANAFUDA DOUJOU", '*', "JAP", "SF4095"},
    {"SORA NO MIYAKO", '*', "JAP", "SF4096"},
    {"PACHI-SLOT TENGOKU", '*', "JAP", "SF4097"},
    {"JAPON ?", '*', "JAP", "SF4098"},
    {"KAIJU SENKI", ' ', "JAP", "SF4099"},
    {"MYSTIC VALE", '*', "USA", "SF4100"},
    {"RYUUSEI KIDAN", '*', "JAP", "SF4101"},
    {"GHOST GALLERY", ' ', "USA", "SF4102"},
    {"DARK TIDE RISING", ' ', "USA", "SF4103"},
    {"MOUNTAIN STAGE CYCLING", ' ', "USA", "SF4104"},
    {"YOSHIS", ' ', "JAP", "SF4105"},
    {"HOUSEKI NO SHIMA", '*', "JAP", "SF4106"},
    {"THE BRONZE SABER", '*', "USA", "SF4107"},
    {"SUMMER DECATHLON", '*', "JAP", "SF4108"},
    {"SUPER AIR DRIVER  (dsp)", '*', "JAP", "SF4109"},
    {"WORLD SOCCER", ' ', "USA", "SF4110"},
    // From here on no blanks follow the image file name.
    {"SUPER ZENKOKUBAN", '*', "JAP", "SF4111"},
    {"SEIDOU NO TSUBASA", '*', "JAP", "SF4112"},
    {"SLAM DUNK SHOWDOWN", ' ', "USA", "SF4113"},
    {"PLUTO PATROL", '*', "USA", "SF4114"},
    {"SUPER KUNG FU DOUJOU", ' ', "JAP", "SF4115"},
    {"HIKARI NO TOU", '*', "JAP", "SF4116"},
    {"SENPUU KYAKU", ' ', "JAP", "SF4117"},
    {"SUPER OSHIRO TAISEN", '*', "JAP", "SF4118"},
    {"ROCKET RODEO", '*', "USA", "SF4119"},
    {"SLOT MACHINE MANIA", ' ', "USA", "SF4120"},
    {"ASTRO LANCER", '*', "JAP", "SF4121"},
    {"SCARLET COMET", ' ', "USA", "SF4122"},
    {"SUPER MARIO KART  (DSP)", '*', "JAP", "SF4123"},
    {"SUPER MARIO KART  (DSP)", ' ', "USA", "SF4124"},
    {"LOCK ON           (DSP)", ' ', "USA", "SF4125"},
    {"BLUE HORIZON", ' ', "USA", "SF4126"},
    {"MAKYOU DENSETSU", ' ', "JAP", "SF4127"},
    {"KENDO SAMURAI", ' ', "JAP", "SF4128"},
    {"CURSE OF THE JADE IDOL", ' ', "USA", "SF4129"},
    {"OPERATION NIGHTOWL", '*', "USA", "SF4130"},
    {"LITTLE MAGIC", ' ', "JAP", "SF4131"},
    // Size code 8.
    {"ACTRAISER", '*', "JAP", "SF8001"},
    {"SENSHA GUNDAN", ' ', "JAP", "SF8002"},
    {"AGENT ZERO ZERO", '*', "USA", "SF8003"},
    {"SPIKE & SPROCKET", '*', "USA", "SF8004"},
    {"TETSUWAN KEIJI", ' ', "JAP", "SF8005"},
    {"BILLIARD KING", ' ', "USA", "SF8006"},
    {"CYBER KNIGHTS ZERO", '*', "USA", "SF8007"},
    {"SENGOKU HAOUDEN", ' ', "JAP", "SF8008"},
    {"SUBMARINE SIEGE", ' ', "USA", "SF8009"},
    {"ROWING REGATTA", ' ', "USA", "SF8010"},
    {"WHITE WOLF RIDGE", '*', "USA", "SF8011"},
    {"JAPON ?", '*', "JAP", "SF8012"},
    {"KAENBIN DAISAKUSEN", '*', "JAP", "SF8013"},
    {"SUPER MAHJONG KAIDEN", ' ', "JAP", "SF8014"},
    {"SUGOROKU WORLD", '*', "JAP", "SF8015"},
    {"TACTICAL EAGLE", ' ', "USA", "SF8016"},
    {"DAICHI NO KIBA", ' ', "JAP", "SF8017"},
    {"JUMP SHOT JAM", ' ', "USA", "SF8018"},
    {"BARNABY THE BANDIT", '*', "USA", "SF8019"},
    {"TAKARAJIMA DAISAKUSEN", ' ', "JAP", "SF8020"},
    {"HYPERION", '*', "USA", "SF8021"},
    {"DUNE STRIKEFORCE", ' ', "USA", "SF8022"},
    {"PORKCHOP PETE", ' ', "USA", "SF8023"},
    {"GEKITOU PRO YAKYUU", '*', "JAP", "SF8024"},
    {"WIZARD'S TOWER", '*', "USA", "SF8025"},
    {"RING OF RAGE", ' ', "USA", "SF8026"},
    {"ZELDA NODENSETSU", '*', "JAP", "SF8027"},
    {"TENGU NO OKURIMONO", ' ', "JAP", "SF8028"},
    {"DENNOU KISHI", ' ', "JAP", "SF8029"},
    {"TITAN FORCE", '*', "USA", "SF8030"},
    {"CATS & COMETS", '*', "USA", "SF8031"},
    {"DENKOU SEKKA", '*', "JAP", "SF8032"},
    {"MAJUU OUKOKU", ' ', "JAP", "SF8033"},
    {"GRIDIRON GLORY '93", '*', "USA", "SF8034"},
    {"JAP ?", '*', "JAP", "SF8035"},
    {"SUPER BOMBER KID", '*', "JAP", "SF8036"},
    {"IRON PHALANX", ' ', "USA", "SF8037"},
    {"PURIN NO BOUKEN", '*', "JAP", "SF8038"},
    {"JAP ?", '*', "JAP", "SF8039"},
    {"HEX & HAMMER", ' ', "USA", "SF8040"},
    {"MEIKYUU NO KAGI", '*', "JAP", "SF8041"},
    {"HAGANE NO YOUSAI", ' ', "JAP", "SF8042"},
    {"AQUA JET RACING", ' ', "USA", "SF8043"},
    {"HANAGUMI SENKI", ' ', "JAP", "SF8044"},
    {"BLAZE WING", ' ', "USA", "SF8045"},
    {"JAPON ?", '*', "JAP", "SF8046"},
    {"LUNAR LEGACY", ' ', "USA", "SF8047"},
    {"SUPER KOUSOKU DENSETSU", ' ', "JAP", "SF8048"},
    {"TSUBAME GAESHI", ' ', "JAP", "SF8049"},
    {"HOKKYOKU TANKENTAI", ' ', "JAP", "SF8050"},
    {"TEKKOU GUNDAN", ' ', "JAP", "SF8051"},
    {"BOUNCY BEAN", '*', "USA", "SF8052"},
    {"MEIBA DENSETSU", ' ', "JAP", "SF8053"},
    {"MARS MINERS", '*', "USA", "SF8054"},
    {"QUARTERBACK QUEST", ' ', "USA", "SF8055"},
    {"CHROME JUSTICE", '*', "USA", "SF8056"},
    {"TAIYOU NO TORIDE", '*', "JAP", "SF8057"},
    {"SUPER SLUGGER", '*', "USA", "SF8058"},
    {"ASTEROID RUN", '*', "USA", "SF8059"},
    {"SETSUGEKKA", '*', "JAP", "SF8060"},
    {"XARDION", '*', "JAP", "SF8061"},
    {"NIPPON EKIDEN", ' ', "JAP", "SF8062"},
    {"SUPER BOMBER KID", '*', "USA", "SF8063"},
    {"PEPPER THE PENGUIN", '*', "USA", "SF8064"},
    {"SEKAI RALLY SENSHUKEN", '*', "JAP", "SF8065"},
    {"GALAXY HUNTER ZETA", ' ', "USA", "SF8066"},
    {"NORAKURA DAIBOUKEN", ' ', "JAP", "SF8067"},
    {"RAIMEI DENSETSU", '*', "JAP", "SF8068"},
    {"GOURAI TEIKOKU", ' ', "JAP", "SF8069"},
    {"SUPER SPEEDWAY", ' ', "USA", "SF8070"},
    {"BUBBLE BROTHERS", '*', "USA", "SF8071"},
    {"UMI NO OUJA", ' ', "JAP", "SF8072"},
    {"CUBE QUEST", ' ', "USA", "SF8073"},
    {"GINGA SHINWA", '*', "JAP", "SF8074"},
    {"JAPON ?", '*', "JAP", "SF8075"},
    {"TROLL BRIDGE", '*', "USA", "SF8076"},
    {"VENUS VENGEANCE", '*', "USA", "SF8077"},
    {"GECKO GADGET", ' ', "USA", "SF8078"},
    {"STEEL TALON", ' ', "JAP", "SF8079"},
    {"CORAL QUEST", ' ', "USA", "SF8080"},
    {"TURBO TORTOISE", ' ', "USA", "SF8081"},
    {"GRAND CHESS DUEL", ' ', "USA", "SF8082"},
    {"TOY TOWN TERROR", ' ', "USA", "SF8083"},
    {"FUUMA NO KEN", '*', "JAP", "SF8084"},
    {"SUPER BOUSOU ZOKU", '*', "JAP", "SF8085"},
    {"SKATE RAT RALLY", ' ', "USA", "SF8086"},
    {"ROBOT REBELLION", '*', "USA", "SF8087"},
    {"NOVA SQUADRON", ' ', "USA", "SF8088"},
    {"JUNGLE COMMANDO", '*', "USA", "SF8089"},
    {"THE LAST CONVOY", ' ', "USA", "SF8090"},
    {"POWER PUCK HOCKEY", ' ', "USA", "SF8091"},
    {"WINTER SLOPES", ' ', "USA", "SF8092"},
    {"SOUTEN NO TSURUGI", ' ', "JAP", "SF8093"},
    {"SATURN SQUADRON", '*', "USA", "SF8094"},
    {"SKY ACES", ' ', "USA", "SF8095"},
    {"KEISATSU 24 JI", '*', "JAP", "SF8096"},
    {"VELOCITY GP", ' ', "USA", "SF8097"},
    {"JIGOKU NO MONBAN", '*', "JAP", "SF8098"},
    {"UNMEI NO TOBIRA", '*', "JAP", "SF8099"},
    {"JAPON ?", '*', "JAP", "SF8100"},
    {"STORM OF CHROME", ' ', "USA", "SF8101"},
    {"RYUU NO MIMI", ' ', "JAP", "SF8102"},
    {"NIGHT HARBOR", ' ', "JAP", "SF8103"},
    {"WILD WOMBAT", ' ', "USA", "SF8104"},
    {"HYPER VECTOR", '*', "USA", "SF8105"},
    {"TANK BUSTERS", ' ', "USA", "SF8106"},
    {"KEIBA YOSOUKA", '*', "JAP", "SF8107"},
    {"DAIKAIJU HOUKOU", '*', "JAP", "SF8108"},
    {"SHERIFF'S STAR", '*', "USA", "SF8109"},
    {"GAKUEN TANTEI", '*', "JAP", "SF8110"},
    {"RAZOR FLIGHT", ' ', "USA", "SF8111"},
    {"KUUBO SENKI", ' ', "JAP", "SF8112"},
    {"RUNE SAGA", ' ', "USA", "SF8113"},
    {"BIKKURI MOGURA", ' ', "JAP", "SF8114"},
    {"CAVEMAN CAPERS", ' ', "USA", "SF8115"},
    {"CENTRE COURT CLASH", ' ', "JAP", "SF8116"},
    {"NET RUSH VOLLEYBALL", '*', "USA", "SF8117"},
    {"3*3 EYES", '*', "JAP", "SF8118"},
    {"ARCHERY ARENA", '*', "USA", "SF8119"},
    {"TAKOYAKI TAISEN", '*', "JAP", "SF8120"},
    {"GALACTIC GRIDIRON", '*', "USA", "SF8121"},
    {"KUNOICHI DENSETSU", ' ', "JAP", "SF8122"},
    {"SECRET OF THE SPHINX", ' ', "USA", "SF8123"},
    {"ELLEN CHAN PHOTO", ' ', "JAP", "SF8124"},
    {"ELLEN CHAN PHOTO", ' ', "JAP", "SF8125"},
    {"ELLEN CHAN PHOTO", ' ', "JAP", "SF8126"},
    {"ELLEN CHAN PHOTO", ' ', "JAP", "SF8127"},
    {"BOXING TAISEN", ' ', "JAP", "SF8128"},
    {"DUNGEON DELVERS", ' ', "USA", "SF8129"},
    {"KOUSOKU SENKAN", '*', "JAP", "SF8130"},
    {"SILENT ORBIT", ' ', "USA", "SF8131"},
    {"OMEGA STRIKE", '*', "USA", "SF8132"},
    {"GEKIJOU DAIBOUKEN", '*', "JAP", "SF8133"},
    {"RADIANT FORCE", ' ', "USA", "SF8134"},
    {"SHINPI NO SEKIBAN", '*', "JAP", "SF8135"},
    {"TIGER CLAW", ' ', "USA", "SF8136"},
    {"KOGANE NO HITOMI", '*', "JAP", "SF8137"},
    {"X-MEN", ' ', "USA", "SF8138"},
    {"FALLEN EMPIRE", '*', "USA", "SF8139"},
    {"RYUUJIN NO TATE", ' ', "JAP", "SF8140"},
    {"KURENAI NO KIBA", ' ', "JAP", "SF8141"},
    {"UCHUU KEIBITAI", ' ', "JAP", "SF8142"},
    {"SUSUME! KAITEI TANKEN", '*', "JAP", "SF8143"},
    {"STEEL TALON", ' ', "USA", "SF8144"},
    {"DINO DASH", ' ', "USA", "SF8145"},
    {"INDY NIGHTS", ' ', "USA", "SF8146"},
    {"FLIPPER FROG", ' ', "USA", "SF8147"},
    {"SUPER DIAMOND STARS", ' ', "USA", "SF8148"},
    {"GUNJOU NO SORA", ' ', "JAP", "SF8149"},
    {"ROBO RIOT", ' ', "USA", "SF8150"},
    {"GRAVITY GUNNER", ' ', "USA", "SF8151"},
    {"KAMEN NO SHIRO", ' ', "JAP", "SF8152"},
    {"OUGON NO MIYAKO", ' ', "JAP", "SF8153"},
    {"KIRIN DENKI", ' ', "JAP", "SF8154"},
    {"NANKAI TANKEN", ' ', "JAP", "SF8155"},
    {"JAPON ?", ' ', "USA", "SF8156"},
    {"TREASURE OF SKULL REEF", ' ', "USA", "SF8157"},
    {"PUROLESU DAISENSOU", '*', "JAP", "SF8158"},
    {"KISHIN NO TORIDE", ' ', "JAP", "SF8159"},
    {"EMERALD CROWN", ' ', "JAP", "SF8160"},
    {"SHURIKEN SHOWDOWN", '*', "USA", "SF8161"},
    {"SUPER NAZOTOKI", '*', "JAP", "SF8162"},
    {"BINGO BONANZA", '*', "USA", "SF8163"},
    {"HAKURYUU DENSETSU", ' ', "JAP", "SF8164"},
    {"DEEP SEA STRIKE", ' ', "USA", "SF8165"},
    {"FORMULA SOKUHOU", ' ', "JAP", "SF8166"},
    {"GANBARE! TANUKI KUN", ' ', "JAP", "SF8167"},
    {"HAUNTED HIGHWAY", ' ', "USA", "SF8168"},
    {"HONOO NO STRIKER", ' ', "JAP", "SF8169"},
    {"MAKAI KENDEN", ' ', "JAP", "SF8170"},
    {"JAPON ?", '*', "JAP", "SF8171"},
    {"OUTLAW TRAIL", ' ', "USA", "SF8172"},
    {"GEKITOU PRO YAKYUU", '*', "JAP", "SF8173"},
    {"CASINO NIGHTS", '*', "USA", "SF8174"},
    {"KNIGHTS OF THE AMBER ISLE", '*', "USA", "SF8175"},
    {"BUSHIDOU RETSUDEN", '*', "JAP", "SF8176"},
    {"IGO + SHOUGI PACK", ' ', "JAP", "SF8177"},
    {"SUISEI SENKI", '*', "JAP", "SF8178"},
    {"DOGFIGHT DELUXE", ' ', "USA", "SF8179"},
    {"TOBE! PENGUIN KUN", ' ', "JAP", "SF8180"},
    {"TSURI KICHI NIKKI", '*', "JAP", "SF8181"},
    {"DRAGON PEAK", ' ', "USA", "SF8182"},
    {"KAMIKAZE RACING", ' ', "JAP", "SF8183"},
    {"DOKIDOKI PIKNIKU", ' ', "JAP", "SF8184"},
    {"CRIMSON ARROW", ' ', "USA", "SF8185"},
    {"MAGIC MARBLES", '*', "USA", "SF8186"},
    {"GINGA RENPOU", ' ', "JAP", "SF8187"},
    {"SNOWBOARD SLAM", ' ', "USA", "SF8188"},
    {"BIG CITY BRAWL", '*', "USA", "SF8189"},
    {"URBAN WARRIOR", ' ', "USA", "SF8190"},
    {"KAERU NO SHIMA", '*', "JAP", "SF8191"},
    {"COSMIC CARNIVAL", ' ', "USA", "SF8192"},
    {"EXPRESS ELEVEN", ' ', "USA", "SF8193"},
    {"TRIVIA TOWER", '*', "USA", "SF8194"},
    {"NINPOU KAMIKAZE", '*', "JAP", "SF8195"},
    {"UKIYO NO MIYAKO", '*', "JAP", "SF8196"},
    {"KAISEN MONOGATARI", '*', "JAP", "SF8197"},
    {"JUNGLE HEAT", ' ', "USA", "SF8198"},
    {"BEACH VOLLEY BASH", ' ', "USA", "SF8199"},
    {"SHINKAI KICHI", '*', "JAP", "SF8200"},
    {"SPACE COURIER", '*', "USA", "SF8201"},
    {"KYOUTEI ROYALE", ' ', "JAP", "SF8202"},
    {"SUPER KABUKI BATTLE", ' ', "JAP", "SF8203"},
    {"BATTLE DOJO", '*', "USA", "SF8204"},
    {"KIKAI SHIN GOUREN", '*', "JAP", "SF8205"},
    {"SHOUBU SHI", '*', "JAP", "SF8206"},
    {"FULL COURT PRESS", ' ', "USA", "SF8207"},
    {"SOUND STUDIO SIXTEEN", ' ', "USA", "SF8208"},
    {"KAZE NO DENSETSU", ' ', "JAP", "SF8209"},
    {"SUPER KICKBOXER", '*', "USA", "SF8210"},
    {"NEKKETSU KYUUDAN", '*', "JAP", "SF8211"},
    {"KOORI NO SHIRO", ' ', "JAP", "SF8212"},
    {"KURO NO KEIYAKU", '*', "JAP", "SF8213"},
    {"BIKE BLITZ", ' ', "USA", "SF8214"},
    {"TILE TWISTER", ' ', "USA", "SF8215"},
    {"STEEL KNUCKLES", ' ', "JAP", "SF8216"},
    {"STADIUM ATHLETICS", ' ', "USA", "SF8217"},
    {"TEMPLE OF THUNDER", '*', "USA", "SF8218"},
    {"ALIEN AMBUSH", '*', "USA", "SF8219"},
    {"OCEAN'S RAGE", ' ', "USA", "SF8220"},
    {"HOSHI NO KANATA", ' ', "JAP", "SF8221"},
    {"TANTEI JIMUSHO 1994", ' ', "JAP", "SF8222"},
    {"DOWNTOWN DUEL", ' ', "USA", "SF8223"},
    {"JAPON ?", '*', "JAP", "SF8224"},
    {"KIGEN SENKI", '*', "JAP", "SF8225"},
    {"SNOWBALL SHOWDOWN", ' ', "USA", "SF8226"},
    {"CANDY CASTLE", '*', "USA", "SF8227"},
    {"SENTINEL SEVEN", ' ', "USA", "SF8228"},
    {"TOBY TOMATO", ' ', "USA", "SF8229"},
    {"MAHJONG KOKUSHI", ' ', "JAP", "SF8230"},
    {"KISEKI NO UMI", ' ', "JAP", "SF8231"},
    {"CATTLE DRIVE", '*', "USA", "SF8232"},
    {"YAKUSOKU NO CHI", '*', "JAP", "SF8233"},
    {"OPEN WHEEL GP", ' ', "USA", "SF8234"},
    {"SENGOKU HAOUDEN", ' ', "JAP", "SF8235"},
    {"HOPPY HOLIDAY", ' ', "USA", "SF8236"},
    {"GOLD RUSH GULLY", ' ', "USA", "SF8237"},
    {"KOALA KIDS", '*', "USA", "SF8238"},
    {"ASTRO LANCER", '*', "USA", "SF8239"},
    {"OEDO TORIMONOCHOU", ' ', "JAP", "SF8240"},
    {"METRO MAYOR", ' ', "USA", "SF8241"},
    {"MOMOIRO GAKUEN", ' ', "JAP", "SF8242"},
    {"GOBLIN GORGE", ' ', "USA", "SF8243"},
    {"RUNE SAGA", ' ', "USA", "SF8244"},
    {"NEBULA GUARD", '*', "USA", "SF8245"},
    {"DIRT TRACK DEVILS", ' ', "USA", "SF8246"},
    {"MATCH POINT PRO", '*', "USA", "SF8247"},
    {"WILD WEST SHOWDOWN", ' ', "USA", "SF8248"},
    {"THE GLASS TOWER", ' ', "USA", "SF8249"},
    {"MIDNIGHT CONTRACT", ' ', "USA", "SF8250"},
    {"SEIKIMATSU SENSHI", '*', "JAP", "SF8251"},
    {"RAILWAY BARON", ' ', "USA", "SF8252"},
    {"SERPENT SQUAD", ' ', "USA", "SF8253"},
    {"SUPER DIAMOND STARS '94", '*', "USA", "SF8254"},
    {"HOSHIZORA TANTEIDAN", '*', "JAP", "SF8255"},
    {"WORD WIZARD", ' ', "USA", "SF8256"},
    {"WINTER CURLING CUP", ' ', "USA", "SF8257"},
    {"JAPON ?", '*', "USA", "SF8258"},
    {"SKY FURY", ' ', "USA", "SF8259"},
    {"HISHOU SAMURAI", '*', "JAP", "SF8260"},
    {"SUPER ENDURO", ' ', "USA", "SF8261"},
    {"BLACKJACK BOULEVARD", ' ', "USA", "SF8262"},
    {"KIDOU HEIDAN ZERO", '*', "JAP", "SF8263"},
    {"NIGHT HARBOR", ' ', "USA", "SF8264"},
    {"BUCCANEER BAY", '*', "USA", "SF8265"},
    {"PONPOKO MATSURI", ' ', "JAP", "SF8266"},
    {"CHIKYUU SAIGO NO HI", '*', "JAP", "SF8267"},
    {"NINJA NIGHTHAWK", ' ', "USA", "SF8268"},
    {"VORTEX STRIKER", ' ', "USA", "SF8269"},
    {"RODEO ROUNDUP", ' ', "USA", "SF8270"},
    {"RALLY RAID", '*', "USA", "SF8271"},
    {"MIRAI SENKI", '*', "JAP", "SF8272"},
    {"GUMDROP GARDEN", ' ', "USA", "SF8273"},
    {"VAMPIRE VALLEY", ' ', "USA", "SF8274"},
    {"BEYOND THE STORMGATE", ' ', "USA", "SF8275"},
    {"SUPER IGO SHINAN", '*', "JAP", "SF8276"},
    {"STEEL TALON II", '*', "USA", "SF8277"},
    {"ISHI TO HONOO", '*', "JAP", "SF8278"},
    {"HONKAKU SHOUGI DOUJOU", ' ', "JAP", "SF8279"},
    {"MONSTER MAYHEM", '*', "USA", "SF8280"},
    {"MOLE PATROL", ' ', "USA", "SF8281"},
    {"? PAS DE SONS", '*', "JAP", "SF8282"},
    {"SUPER GOLF GEKIJOU", '*', "JAP", "SF8283"},
    {"NIGHTFALL EXPRESS", ' ', "USA", "SF8284"},
    {"DOUBLE AGENT", ' ', "USA", "SF8285"},
    {"ONMYOU GAKUEN", '*', "JAP", "SF8286"},
    {"CASTLE CRUSADE", ' ', "USA", "SF8287"},
    {"HONKAKU SHOUGI DOUJOU", ' ', "JAP", "SF8288"},
    {"YAMI NO OUKOKU", ' ', "JAP", "SF8289"},
    {"JAPON ?", '*', "JAP", "SF8290"},
    {"CRYSTAL OATH", '*', "JAP", "SF8291"},
    {"BOULEVARD BRUISERS", '*', "USA", "SF8292"},
    {"FUNFAIR FRENZY", '*', "USA", "SF8293"},
    {"AERO RANGER", ' ', "USA", "SF8294"},
    {"JELLY JUMP", ' ', "USA", "SF8295"},
    {"ETO NO DAIBOUKEN", '*', "JAP", "SF8296"},
    {"YUUREI SENKAN", '*', "JAP", "SF8297"},
    {"GOLF DAIHYOU", ' ', "JAP", "SF8298"},
    {"CHOU AKUMA JOU", ' ', "JAP", "SF8299"},
    {"CHIPPER CHIPMUNK", '*', "USA", "SF8300"},
    {"JET SKI JAM", ' ', "USA", "SF8301"},
    {"MECHA SENSHI GALVAN", '*', "JAP", "SF8302"},
    {"SUPER UCHUU BOUEITAI", '*', "JAP", "SF8303"},
    {"PUZZLE PIPES", '*', "USA", "SF8304"},
    {"THUNDER LANCE", ' ', "JAP", "SF8305"},
    {"AKAI SABAKU", '*', "JAP", "SF8306"},
    {"SPACE POLICE 2099", ' ', "JAP", "SF8307"},
    {"ULTIMATE DARTS", ' ', "USA", "SF8308"},
    {"KAIZOKU SENKI", ' ', "JAP", "SF8309"},
    {"SHIRYOU NO TOU", '*', "JAP", "SF8310"},
    {"CORNER KICK CUP", '*', "USA", "SF8311"},
    {"BOWLING ALLEY BLAST", '*', "USA", "SF8312"},
    {"TURNBUCKLE TITANS", '*', "JAP", "SF8313"},
    {"CAPTAIN QUASAR", ' ', "USA", "SF8314"},
    {"STARBREAKER", '*', "USA", "SF8315"},
    {"OTOGI NO KUNI", ' ', "JAP", "SF8316"},
    {"YOSHI SAFARI", '*', "JAP", "SF8317"},
    {"PRO BOWLING TOUR", ' ', "USA", "SF8318"},
    {"HANABI TAIKAI", ' ', "JAP", "SF8319"},
    {"GEKKOU SENSHI", '*', "JAP", "SF8320"},
    {"SUPER TANK COMMANDO", '*', "JAP", "SF8321"},
    {"NEON AVENGER", ' ', "USA", "SF8322"},
    {"TOOTHY TIGER", ' ', "USA", "SF8323"},
    {"GETAWAY CAR", ' ', "USA", "SF8324"},
    {"HELI STRIKE", ' ', "USA", "SF8325"},
    {"QUASAR QUEST", '*', "USA", "SF8326"},
    {"SAILING CUP", ' ', "USA", "SF8327"},
    {"FIREWING", ' ', "JAP", "SF8328"},
    {"BATTLESHIP FURY", ' ', "USA", "SF8329"},
    {"MAHOU NO RAMPU", ' ', "JAP", "SF8330"},
    {"SHADOW SPARROW", '*', "USA", "SF8331"},
    {"RUSTY RIVETS", ' ', "USA", "SF8332"},
    {"AIRPORT ANTICS", '*', "USA", "SF8333"},
    {"DRAGON'S CREST", '*', "USA", "SF8334"},
    {"CRYSTAL OATH", '*', "USA", "SF8335"},
    {"METEOR MARAUDERS", '*', "USA", "SF8336"},
    {"THUNDER LANCE", ' ', "USA", "SF8337"},
    {"MARIO & WARIO  SOURIS", '*', "USA", "SF8338"},
    {"MARIO & WARIO", ' ', "USA", "SF8339"},
    {"YOUKAI DAIKESSEN", '*', "JAP", "SF8340"},
    {"HAKUGIN NO KISHI", '*', "JAP", "SF8341"},
    {"MAHOU SHOUJO RIRIKA", ' ', "JAP", "SF8342"},
    {"PIRATE'S PERIL", '*', "USA", "SF8343"},
    {"ICHIGEKI HISSATSU", ' ', "JAP", "SF8344"},
    {"SHIROI TSUBASA", '*', "JAP", "SF8345"},
    {"LAKESIDE ANGLER", '*', "USA", "SF8346"},
    {"RED CANYON", ' ', "USA", "SF8347"},
    {"PAPER PLANE PILOT", ' ', "JAP", "SF8348"},
    {"SUPER KEIBA GP", '*', "JAP", "SF8349"},
    {"HIDEN NINJUTSU CHOU", ' ', "JAP", "SF8350"},
    {"SHIN GEKIRYUU", '*', "JAP", "SF8351"},
    {"NAMIDA NO SUTOPPAA", ' ', "JAP", "SF8352"},
    {"MIZU NO MIYAKO", '*', "JAP", "SF8353"},
    {"FUUIN NO KAGAMI", '*', "JAP", "SF8354"},
    {"JUUDOU ICHIBAN", ' ', "JAP", "SF8355"},
    {"GOAL LINE STAND", '*', "USA", "SF8356"},
    {"ORBITAL ASSAULT", ' ', "USA", "SF8357"},
    {"IRON MONSOON", '*', "USA", "SF8358"},
    {"MAX MOUSE", '*', "USA", "SF8359"},
    {"MAGICAL POPPO", '*', "JAP", "SF8360"},
    {"POKER PALACE", ' ', "USA", "SF8361"},
    {"FAIRWAY MASTERS", ' ', "USA", "SF8362"},
    {"M\xF8R NUTZ", ' ', "USA", "SF8363"},  // \xF8 is code 248, the degree sign of code page 437
    {"KINGDOM ARMS", '*', "USA", "SF8364"},
    {"BABY T.REX", ' ', "USA", "SF8365"},
    // Size code 10.
    {"TEITOKU NO KETSUDAN", '*', "JAP", "SF1001"},
    {"SANGOKU HAKENDEN", ' ', "JAP", "SF1002"},
    {"KANTAI KESSEN ROKU", '*', "JAP", "SF1003"},
    {"JAPON ?", '*', "JAP", "SF1004"},
    {"TENKA TOUITSU ROKU", '*', "JAP", "SF1005"},
    {"SHOGUN'S AMBITION", ' ', "USA", "SF1006"},
    {"GENERAL'S GAMBIT", '*', "USA", "SF1007"},
    {"IRON FRONT 1944", ' ', "USA", "SF1008"},
    {"EMPIRE OF SAND", ' ', "USA", "SF1009"},
    {"ALADDIN", ' ', "USA", "SF1010"},
    // Size code 12.
    {"SUPER ININDOU", '*', "JAP", "SF1201"},
    {"RUNE SAGA II", ' ', "USA", "SF1202"},
    {"GENSOU KIKOU", ' ', "JAP", "SF1203"},
    {"STREET SAMURAI", ' ', "USA", "SF1204"},
    {"BRAWL MASTERS", '*', "JAP", "SF1205"},
    {"SUPER YAKYUU SHOUBU", ' ', "JAP", "SF1206"},
    {"JAPON ?", '*', "JAP", "SF1207"},
    {"SUPER SOCCER NIPPON", ' ', "JAP", "SF1208"},
    {"MIGHT OF THE TITANS", '*', "USA", "SF1209"},
    {"REALM OF EMBERS", ' ', "USA", "SF1210"},
    {"SHIKKOKU NO KISHIDAN", '*', "JAP", "SF1211"},
    {"YUUSHA NO TSUBASA", ' ', "JAP", "SF1212"},
    {"DENSETSU NO KENSHI", '*', "JAP", "SF1213"},
    {"HEROES OF LOTHMAR", '*', "USA", "SF1214"},
    {"TALES OF DUSKHOLLOW", '*', "USA", "SF1215"},
    {"QUEST FOR THE SILVER HORN", ' ', "USA", "SF1216"},
    {"SWORD OF ASHKAR", ' ', "USA", "SF1217"},
    {"GEKITOU PRO YAKYUU '94", '*', "JAP", "SF1218"},
    {"XAK 1", '*', "JAP", "SF1219"},
    {"GRIDIRON GLORY '94", ' ', "JAP", "SF1220"},
    {"2020 SUPER BASEBALL", '*', "JAP", "SF1221"},
    {"SUPER MAHJONG KAIDEN 2", ' ', "JAP", "SF1222"},
    {"KYUUKYOKU ROBO GP", '*', "JAP", "SF1223"},
    {"BRAWL MASTERS", '*', "USA", "SF1224"},
    {"JAPON FOOT", '*', "JAP", "SF1225"},
    // Size code 16: the name goes on with ".1".
    {"STREET FIGHTER II WORLD WARRIOR", ' ', "JAP", "SF1601.1"},
    {"SEIKEN MONOGATARI", ' ', "JAP", "SF1602.1"},
    {"LEGEND OF THE IVORY GATE", ' ', "USA", "SF1603.1"},
    {"SAGA OF THE FROST KING", ' ', "USA", "SF1604.1"},
    {"KAMIGAMI NO ISAN", ' ', "JAP", "SF1605.1"},
    {"BRAWL MASTERS II", ' ', "USA", "SF1606.1"},
    {"STREET FIGHTER II CHAMPION EDITION", ' ', "USA", "SF1607.1"},
    {"STREET SAMURAI II", ' ', "USA", "SF1608.1"},
    {"TEIKOKU KAIGUN", ' ', "JAP", "SF1609.1"},
    {"JAPON ?", '*', "JAP", "SF1610.1"},
    {"GENSOU KIKOU II", ' ', "JAP", "SF1611.1"},
    {"CHRONICLE OF NORTHWIND", '*', "USA", "SF1612.1"},
    {"HEAVYWEIGHT HAVOC", ' ', "JAP", "SF1613.1"},
    {"HEAVYWEIGHT HAVOC", ' ', "USA", "SF1614.1"},
    {"JURASSIC PARK", ' ', "USA", "SF1615.1"},
};

// The length of "STREET FIGHTER II CHAMPION EDITION". It must stay below markColumn - 1, which is
// 39: a longer title would run into the mark's column and push every later field to the right. At
// 34, at least five blanks remain before the mark.
constexpr std::size_t longestTitle = 34;
// Columns count from 1, while LineText is indexed from 0, so the mark lands at index 39.
// LineWriter::padBefore makes the conversion.
constexpr std::size_t markColumn = 40;
// The mark fills column 40, which leaves two blanks, columns 41 and 42, before the region.
constexpr std::size_t regionColumn = 43;
// The region ends in column 45, so fifteen blanks come before the image file name, which starts at
// index 60.
constexpr std::size_t imageColumn = 61;
// Sixty bytes come before the image file name, and at most eight follow: either a six-character
// name and two blanks, as in "SF4001  ", or an eight-character name such as "SF1601.1" without
// blanks. A longer name, or padding after the size code 16 names, would need a larger value here.
constexpr std::size_t longestLine = 68;
// The first 110 lines carry two blanks after the image file name; later ones
// end with it.
constexpr std::size_t lastPaddedPosition = 110;

// The image file names of one size code, so that a misplaced or mistyped row
// fails the build: "SF", the size code, the serial (position minus serialBase)
// in the digits up to the sixth character, then the suffix.
struct ImageGroup {
    // The position, counted from 1 and inclusive, of the group's last row. With the group before
    // it ending at 131, a value of 496 covers positions 132 to 496.
    std::size_t lastPosition;
    // "SF" and the size code. Its length also decides how many digits the serial has: "SF8" leaves
    // three before the sixth character, "SF12" leaves two.
    std::string_view stem;
    // Equal to the lastPosition of the group before, or 0 for the first, so that serials restart
    // at 1 in each group. Position 132 gives 132 - 131 = 1, hence "SF8001".
    std::size_t serialBase;
    // Whatever follows the sixth character, empty for groups whose names end with the serial. It
    // adds to the length that imageFileFits requires: ".1" makes eight characters.
    std::string_view suffix;
};

// Must be in ascending order of lastPosition, because groupOf takes the first group that reaches
// the position. Adding a row to one group moves its lastPosition and both numbers of every later
// group: a 132nd row of size code 4 would turn 131 into 132 in two places, 496 into 497 in two
// places, and so on down to 546.
constexpr ImageGroup imageGroups[] = {
    // clang-format off
    {131, "SF4",  0,   ""},
    {496, "SF8",  131, ""},
    {506, "SF10", 496, ""},
    {531, "SF12", 506, ""},
    {546, "SF16", 531, ".1"},
    // clang-format on
};

// Finds the group by walking the boundaries upwards. Position 497 is beyond 131 and 496 but not
// beyond 506, so it stops at "SF10". The position must be between 1 and the last group's
// lastPosition.
constexpr const ImageGroup& groupOf(std::size_t position) {
    std::size_t g = 0;
    // The loop has no end test of its own. The function is used only while the program is built,
    // where reading past the array is not a constant expression, so a row beyond position 546
    // stops the build here instead of picking a wrong group.
    while (position > imageGroups[g].lastPosition) {
        ++g;
    }
    return imageGroups[g];
}

// Works out the serial that the position calls for and compares it with the one written in the
// name. Since each position allows exactly one name, passing for every row also proves that all
// names differ, which the sort further down relies on.
constexpr bool imageFileFits(std::size_t position, std::string_view imageFile) {
    const ImageGroup& group = groupOf(position);
    // The index just after the last serial digit. It is the same for all groups, so a longer size
    // code takes its room from the serial: up to 999 rows fit a group with a one-digit code, up to
    // 99 one with a two-digit code.
    const std::size_t digitsEnd = 6;
    // The exact length is tested first and guards the digit loop below, which indexes up to
    // character 5 without looking at the size. It also rejects names with something between the
    // serial and the suffix: "SF40011" has seven characters where six are required.
    if (imageFile.size() != digitsEnd + group.suffix.size() || !imageFile.starts_with(group.stem) ||
        !imageFile.ends_with(group.suffix)) {
        return false;
    }
    std::size_t serial = 0;
    // Starting after the stem keeps the size code out of the number: "SF1201" is read from index 4
    // and gives 1, not 1201.
    for (std::size_t i = group.stem.size(); i < digitsEnd; ++i) {
        const char digit = imageFile[i];
        // Without this test a letter would still yield some number from the subtraction below, and
        // a mistyped name could pass by coincidence.
        if (digit < '0' || digit > '9') {
            return false;
        }
        // Leading zeros add nothing, so "007" gives 7. For "SF8365" the value goes 3, 36, 365,
        // which matches position 496 less the base of 131.
        serial = serial * 10 + static_cast<std::size_t>(digit - '0');
    }
    // The subtraction of unsigned numbers cannot wrap: groupOf returns a group only for positions
    // beyond the end of the group before, and that end is the serialBase. This holds as long as
    // both columns of imageGroups agree.
    return serial == position - group.serialBase;
}

// Checks one row against everything assembleLines takes for granted: field widths that keep each
// field in its column and the whole line within longestLine. The position counts from 1.
constexpr bool rowFits(std::size_t position, const CatalogueRow& row) {
    // An empty title is refused as well as one that is too long. The region must be exactly three
    // characters because nothing later would notice a shorter one: padBefore would fill the gap
    // with blanks.
    return !row.title.empty() && row.title.size() <= longestTitle &&
           (row.mark == '*' || row.mark == ' ') && row.region.size() == 3 &&
           imageFileFits(position, row.imageFile);
}

// Gives a single yes or no, so a failed build does not say which row is at fault. After a
// misplaced row the ones behind it are usually shifted too, so the first name whose serial breaks
// the sequence is the place to look.
constexpr bool allRowsFit() {
    for (std::size_t k = 0; k < std::size(catalogueRows); ++k) {
        // The array index counts from 0 and the position from 1: the row at index 131 is position
        // 132, the first of size code 8.
        if (!rowFits(k + 1, catalogueRows[k])) {
            return false;
        }
    }
    return true;
}

// The loops below run to builtInEntryCount and index catalogueRows with it. A larger count would
// read past the table and a smaller one would silently leave out the last rows, so adding or
// removing a row means changing the count too.
static_assert(std::size(catalogueRows) == builtInEntryCount);
// The checks run only here, during the build, and cost nothing at run time. The functions below
// repeat none of them.
static_assert(allRowsFit(), "a catalogue row breaks the line format or the image file numbering");

using LineText = std::array<char, longestLine>;

// Writes one line left to right; blanks fill the gaps between fields.
class LineWriter {
  public:
    // Keeps a reference, so the text must outlive the writer, and begins at index 0 whatever the
    // text holds. Each line therefore needs its own writer.
    constexpr explicit LineWriter(LineText& text) : text_(text) {}

    // Appends at the current length with no check against longestLine; the limits in rowFits keep
    // the total within it. As the lines are assembled in a constant expression, a write past the
    // end would fail the build and not overwrite the next line.
    constexpr void put(std::string_view field) {
        for (char c : field) {
            text_[length_++] = c;
        }
    }
    // Takes the mark, which is a single character in its row and not a string.
    constexpr void put(char c) { text_[length_++] = c; }
    // Blanks up to the column before the given one, so the next field starts there.
    constexpr void padBefore(std::size_t column) {
        // The column counts from 1, so filling up to a length of column - 1 puts the next
        // character at that column. After "SUPER MARIO WORLD", 17 characters, padBefore(40) adds
        // 22 blanks and the mark goes to index 39. If the text already reaches that far, nothing
        // is added or cut, and the next field simply starts later.
        while (length_ < column - 1) {
            text_[length_++] = ' ';
        }
    }
    // Trailing blanks written with put count as part of the line. The unused rest of the text does
    // not.
    constexpr std::size_t length() const { return length_; }

  private:
    // Not owned: it refers to an element of LineStore::text, which the writer fills in place
    // without a copy.
    LineText& text_;
    // Both the number of bytes written and the index of the next one. It only grows, so fields
    // have to be put in column order.
    std::size_t length_ = 0;
};

// Text and length lie in two parallel arrays under the same index. The length is needed because
// lines differ in size and carry no terminator.
struct LineStore {
    // The braces matter: a 66-byte line leaves its last two bytes unwritten, and a constexpr
    // object may not contain values that were never set. Those bytes stay zero and lie outside the
    // views.
    std::array<LineText, builtInEntryCount> text{};
    // 68 for positions 1 to 110 (six-character name and two blanks), 66 for 111 to 531, and 68
    // again from 532 on, where the name has eight characters.
    std::array<std::size_t, builtInEntryCount> length{};
};

// Turns every row into its fixed-column text, in table order, so that index k means the same entry
// in catalogueRows, in the store, in builtInCatalogue and in the values of the alphabetical order.
constexpr LineStore assembleLines() {
    LineStore store;
    for (std::size_t k = 0; k < builtInEntryCount; ++k) {
        const CatalogueRow& row = catalogueRows[k];
        // A new writer for each line sets the length back to 0; text and padding then go straight
        // into the store.
        LineWriter line(store.text[k]);
        line.put(row.title);
        // Each field is padded up to its column before it is written, so the calls must stay in
        // this order. For the first row the title ends at 17, the mark makes the length 40, the
        // region starts at 42 and ends at 45, and the image file name runs from 60 to 66.
        line.padBefore(markColumn);
        line.put(row.mark);
        line.padBefore(regionColumn);
        line.put(row.region);
        line.padBefore(imageColumn);
        line.put(row.imageFile);
        // k counts from 0 and lastPaddedPosition from 1, hence the added one: index 109, "SF4110",
        // is the last to get the blanks, and index 110, "SF4111", ends with its name. Taking k
        // alone would pad one line too many.
        if (k + 1 <= lastPaddedPosition) {
            line.put("  ");
        }
        // Read after the optional blanks, so that they belong to the line as seen through the
        // view.
        store.length[k] = line.length();
    }
    return store;
}

// A named object with static storage, because the views made from it point into its bytes. Views
// into the local store of assembleLines would dangle once it returned, and the compiler would not
// accept them as a constant.
constexpr LineStore lineStore = assembleLines();

// Makes views only and copies no text. It has to come after lineStore, whose finished value it
// reads during the build.
constexpr std::array<std::string_view, builtInEntryCount> viewLines() {
    std::array<std::string_view, builtInEntryCount> lines{};
    for (std::size_t k = 0; k < builtInEntryCount; ++k) {
        // The length is passed explicitly because the bytes have no terminator. Code that hands
        // data() to a function expecting a C string would read on into the next line.
        lines[k] = std::string_view(lineStore.text[k].data(), lineStore.length[k]);
    }
    return lines;
}

}  // namespace

// Stands outside the unnamed namespaces, unlike the tables it is built from. A constexpr variable
// at namespace scope is private to its file unless an earlier declaration makes it extern, so
// other files can name this one only if such a declaration is seen first. It is in table order,
// not alphabetical.
constexpr std::array<std::string_view, builtInEntryCount> builtInCatalogue = viewLines();

namespace {

// The lines' image file names all differ and stand in the same columns, so no
// line is the start of another and the two blanks a load appends change no
// comparison: the built-in lines sort as the loaded entries do. They are all
// different, so any sort by entryLess gives the one order sortCatalogue
// gives; this one needs few enough steps to run while the program is built.
constexpr std::array<std::int16_t, builtInEntryCount> sortedIndices() {
    // Sixteen bits are enough for indices 0 to 545. The braces set every element, although the
    // loop below overwrites them all.
    std::array<std::int16_t, builtInEntryCount> order{};
    for (std::size_t k = 0; k < builtInEntryCount; ++k) {
        // Starts from the table order, in which each index occurs exactly once. Sorting only
        // exchanges elements, so the result is still a complete permutation: no entry can get lost
        // or appear twice.
        order[k] = static_cast<std::int16_t>(k);
    }
    // Moves the small indices and leaves the lines where they are. std::sort may reorder equal
    // elements, which does no harm only because no two lines are equal. It can run in a constant
    // expression from C++20 on, provided that entryLess can too.
    std::sort(order.begin(), order.end(), [](std::int16_t a, std::int16_t b) {
        // Compares the lines that the two indices stand for, not the indices themselves. Rows with
        // the same title are still told apart, at the latest by the image file name: of the two
        // "KAIJU SENKI" lines, only "SF4053" and "SF4099" differ.
        return entryLess(builtInCatalogue[static_cast<std::size_t>(a)],
                         builtInCatalogue[static_cast<std::size_t>(b)]);
    });
    return order;
}

}  // namespace

// Element n is the index, counted from 0, of the line that comes n-th in sorted order, so
// builtInCatalogue[builtInAlphabeticalOrder[0]] is the first line alphabetically. It is not the
// reverse table, which would give the rank of a line. Being computed from the rows, it follows any
// change to them without being edited.
constexpr std::array<std::int16_t, builtInEntryCount> builtInAlphabeticalOrder = sortedIndices();

}  // namespace quill
